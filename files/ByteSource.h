#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pindle::files {

// Random access to the bytes of a picture file. The readers ask only for the ranges they
// need, so a huge (or sparse) file costs what its picture needs, not what the file holds.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Size in bytes when opened.
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes at `offset` into `out`; returns how many were read, fewer
    // only at the end of the data. Throws FileError when reading fails.
    virtual std::size_t readAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) = 0;

    // The bytes [offset, offset + count), or fewer at the end of the data.
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::size_t count);
    // The whole source; FileError with `tooLargeReason` when it holds more than maxBytes.
    std::vector<std::uint8_t> all(std::uint64_t maxBytes, const char* tooLargeReason);
};

// A regular file opened by name. The name is used as it stands (the bytes the file system
// stores), so any name that exists can be opened. Folders, devices, pipes and sockets are
// refused before anything is read, so a picture reader can neither block nor read forever.
class InputFile : public ByteSource {
  public:
    // Throws FileError: "The file does not exist", "This is a folder, not a file", ...
    explicit InputFile(const std::string& name);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) override;

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Bytes already in memory (tests, fuzzing, previews).
class MemorySource : public ByteSource {
  public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit MemorySource(const std::vector<std::uint8_t>& data)
        : data_(data.data()), size_(data.size()) {}

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) override;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// "No such file or directory" for errno values; the text of the C library.
std::string systemErrorText(int errorNumber);

}  // namespace pindle::files

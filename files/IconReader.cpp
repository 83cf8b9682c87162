// Icons: our own look at the directory chooses the image and checks every size claim; the
// chosen image, a bitmap or a PNG image, is then decoded straight into the picture
// (IconBitmap.cpp, IconPng.cpp).
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/FileErrors.h"
#include "files/IconImages.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

constexpr std::uint64_t kMaxIconBytes = 64u << 20;

[[noreturn]] void damaged(const std::string& what) {
    throw IconError("Damaged icon file: " + what);
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Entry {
    int index;
    std::int64_t width, height;  // as the decoder will make it
    int depth;                   // bits per pixel of the stored image
    bool png;
};

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// No chunk of a PNG image claims more bytes than the directory gives the image. The PNG
// library allocates (and clears) what a chunk's length claims before it finds the bytes
// missing: a text chunk claiming a gigabyte in an icon of a few hundred bytes costs seconds
// and the memory, for a picture that cannot be decoded anyway.
void checkPngChunks(const std::uint8_t* image, std::uint32_t bytes, const std::string& which) {
    for (std::uint64_t at = 8; at + 8 <= bytes;) {
        const std::uint64_t length = be32(image + at);
        if (length > bytes - at - 8) damaged(which + " has a PNG chunk longer than the picture");
        if (std::equal(image + at + 4, image + at + 8, "IEND")) return;
        at += 12 + length;
    }
}

// Width, height and depth that decoding entry `index` gives; damaged entries throw.
Entry describe(const std::vector<std::uint8_t>& data, int index, const ReadLimits& limits) {
    const std::uint8_t* e = &data[6 + 16 * static_cast<std::size_t>(index)];
    const std::uint32_t bytes = le32(e + 8);
    const std::uint32_t offset = le32(e + 12);
    const std::string which = "picture " + std::to_string(index + 1);
    if (std::uint64_t{offset} + bytes > data.size()) damaged(which + " lies outside the file");
    const std::uint8_t* image = data.data() + offset;
    if (bytes >= 8 && std::equal(kPngSignature, kPngSignature + 8, image)) {
        if (bytes < 8 + 8 + 13) damaged(which + " is cut short");
        checkPngChunks(image, bytes, which);
        const int bitDepth = image[24];
        const int colourType = image[25];
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        return {index, be32(image + 16), be32(image + 20), bitDepth * channels, true};
    }
    if (bytes < 40) damaged(which + " is cut short");
    // Qt takes the size from the directory, or from the bitmap header where the directory
    // says 0 (256 pixels); the bitmap holds the image and its mask, hence height / 2.
    const std::int64_t headerWidth = le32s(image + 4);
    const std::int64_t headerHeight = le32s(image + 8) / 2;
    const std::int64_t width = e[0] != 0 ? e[0] : headerWidth;
    const std::int64_t height = e[1] != 0 ? e[1] : headerHeight;
    const int bits = le16(image + 14) != 0 ? le16(image + 14) : le16(e + 6);
    // A bitmap header that claims more than the picture limit is refused even where the
    // directory's size is used: such files are made to exhaust readers that trust it.
    if (headerWidth <= 0 || headerHeight <= 0 || width <= 0 || height <= 0)
        damaged(which + " has no size");
    checkPictureSize(headerWidth, headerHeight, limits);
    checkPictureSize(width, height, limits);
    // The directory's byte count must hold the header, the colours, the image and its mask.
    const std::uint64_t headerSize = le32(image);
    const std::uint32_t coloursUsed = le32(image + 32);
    const std::uint64_t colours = coloursUsed != 0 ? coloursUsed : bits <= 8 ? 1u << bits : 0;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(height);
    const std::uint64_t needed = headerSize + colours * 4 +
                                 (w * static_cast<std::uint64_t>(bits) + 31) / 32 * 4 * h +
                                 (w + 31) / 32 * 4 * h;
    if (needed > bytes) damaged(which + " is larger than the directory says");
    return {index, width, height, bits, false};
}

Picture decode(ByteSource& source, const ReadLimits& limits) {
    const std::vector<std::uint8_t> data = source.all(kMaxIconBytes, "The icon file is too large");
    if (data.empty()) throw IconError("The file is empty");
    if (data.size() < 6) damaged("the file is cut short");
    if (le16(&data[0]) != 0 || (le16(&data[2]) != 1 && le16(&data[2]) != 2))
        throw IconError("Not an icon file");
    const int count = le16(&data[4]);
    if (count == 0) throw IconError("The icon file holds no pictures");
    if (data.size() < 6 + 16 * static_cast<std::size_t>(count)) damaged("the file is cut short");

    // The largest image, of those the deepest; the first of equals.
    Entry best{-1, 0, 0, 0, false};
    for (int i = 0; i < count; ++i) {
        const Entry e = describe(data, i, limits);
        checkPictureSize(e.width, e.height, limits);
        const std::int64_t area = e.width * e.height;
        if (best.index < 0 || area > best.width * best.height ||
            (area == best.width * best.height && e.depth > best.depth))
            best = e;
    }

    const std::uint8_t* entry = &data[6 + 16 * static_cast<std::size_t>(best.index)];
    const int width = static_cast<int>(best.width);
    const int height = static_cast<int>(best.height);
    std::optional<Picture> picture =
        best.png ? icon::decodePng(data.data() + le32(entry + 12), le32(entry + 8), width, height)
                 : icon::decodeBitmap(data, entry, width, height);
    if (!picture)
        damaged("picture " + std::to_string(best.index + 1) +
                " cannot be decoded (Unable to read image data)");
    return std::move(*picture);
}

}  // namespace

Picture readIcon(ByteSource& source, const ReadLimits& limits) {
    // Every failure of an icon, whatever its kind, is reported as the icon's failure.
    try {
        return decode(source, limits);
    } catch (const IconError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw IconError("Not enough memory for the icon");
    } catch (const std::exception& e) {
        throw IconError(e.what());
    }
}

}  // namespace pindle::files

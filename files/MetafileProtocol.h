#pragma once

// What the program and a helper (the metafile helper, the picture decoder) say to each other
// over the helper's socket.
//
// The request (program to helper): "PMFQ", the kind (1 byte, MetafileKind), 3 bytes of 0, the
// largest picture allowed (int64 pixels), the file's size (uint64), then the file's bytes.
// The answer (helper to program): one status byte, then
//   kPicture:    width and height (int32 each), then the rows, 3 bytes a pixel, top row first;
//                from the picture decoder then a grey flag (1 byte) and the EXIF, XMP and
//                profile blocks, each as its length (uint32, at most kMaxMetadataBytes) and
//                its bytes;
//   kFileError:  the reason's length (uint32, at most kMaxReasonBytes) and the reason;
//   kTooLarge:   the width and height the file claims (int64 each);
//   kOutOfMemory nothing.
// An animation (the picture decoder's kind 4, animated WebP) is answered frame by frame: for
// each, kPicture, its width, height and rows as above and its duration (int32 milliseconds);
// then kEndOfFrames and the loop count (int32). A refusal may come in place of any frame.
// Numbers are in the machine's own byte order: both ends are the same build.

#include <cstddef>
#include <cstdint>

namespace pindle::files::helper {

inline constexpr char kRequestMagic[4] = {'P', 'M', 'F', 'Q'};
inline constexpr std::size_t kRequestHeaderBytes = 4 + 4 + 8 + 8;
inline constexpr std::uint32_t kMaxReasonBytes = 1024;
inline constexpr std::uint32_t kMaxMetadataBytes = 64u << 20;

enum Status : std::uint8_t {
    kPicture = 0,
    kFileError = 1,
    kTooLarge = 2,
    kOutOfMemory = 3,
    kEndOfFrames = 4,
};

// Exit status of a helper that was started wrongly (arguments, request).
inline constexpr int kBadStartExit = 64;

// Blocking I/O of whole buffers on a descriptor; false when the other end is gone or the
// descriptor fails.
bool readFully(int fd, void* data, std::size_t size);
bool writeFully(int fd, const void* data, std::size_t size);

}  // namespace pindle::files::helper

// The BMP reader. Every size and offset in the headers is checked against the file before
// it is used, the size claim against the picture limit before anything is allocated, and
// the pixel data is read in bounded chunks, so no file can make it read or write out of
// bounds or take memory in proportion to what a header claims.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

constexpr std::size_t kHeaderBytes = 2048;  // file header, info header, masks, 256 colours
constexpr std::size_t kChunkBytes = 4u << 20;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpegOrRle24 = 4,  // JPEG in Windows headers, RLE24 in OS/2 ones
    kPng = 5,
    kAlphaBitFields = 6,
};

[[noreturn]] void damaged(const std::string& what) {
    throw FileError("Damaged BMP file: " + what);
}
[[noreturn]] void truncated() {
    throw FileError("The BMP file is truncated");
}

// One colour channel described by a bit mask: its value scaled to 0..255 exactly.
class Channel {
  public:
    Channel() = default;
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (mask == 0) return;
        shift_ = std::countr_zero(mask);
        bits_ = std::popcount(mask);
        const std::uint64_t max = (std::uint64_t{1} << bits_) - 1;
        if ((mask >> shift_) != max) damaged("a colour mask is not one run of bits");
        max_ = max;
        if (bits_ <= 16) {
            table_.resize(static_cast<std::size_t>(max) + 1);
            for (std::uint64_t v = 0; v <= max; ++v) table_[v] = scale(v);
        }
    }
    std::uint32_t mask() const { return mask_; }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (mask_ == 0) return 0;
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return bits_ <= 16 ? table_[v] : scale(v);
    }

  private:
    std::uint8_t scale(std::uint64_t v) const {
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    std::uint64_t max_ = 1;
    std::vector<std::uint8_t> table_;
};

struct Header {
    std::uint64_t base = 0;  // 14 in an OS/2 bitmap array, whose first bitmap is read
    std::uint32_t offBits = 0;
    std::uint32_t headerSize = 0;
    bool os2 = false;  // OS/2 header: its compression numbers differ from Windows'
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    std::uint64_t paletteStart = 0;
    int paletteEntryBytes = 4;
};

Header parseHeader(ByteSource& source, const std::vector<std::uint8_t>& head) {
    Header h;
    const std::uint64_t fileSize = source.size();
    if (fileSize == 0) throw FileError("The file is empty");
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'A') h.base = 14;
    const std::size_t b = static_cast<std::size_t>(h.base);
    if (head.size() < b + 2 || head[b] != 'B' || head[b + 1] != 'M')
        throw FileError("Not a BMP file (it does not start with \"BM\")");
    if (head.size() < b + 18) truncated();
    h.offBits = le32(&head[b + 10]);
    h.headerSize = le32(&head[b + 14]);
    switch (h.headerSize) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            break;
        default:
            throw FileError("Unsupported BMP file: unknown header size " +
                            std::to_string(h.headerSize));
    }
    const std::size_t info = b + 14;
    if (head.size() < info + h.headerSize) truncated();
    const std::uint8_t* p = &head[info];
    int planes = 0;
    if (h.headerSize == 12) {
        h.os2 = true;
        h.width = le16(p + 4);
        h.height = le16(p + 6);
        planes = le16(p + 8);
        h.bits = le16(p + 10);
        h.paletteEntryBytes = 3;
    } else {
        h.os2 = h.headerSize == 16 || h.headerSize == 64;
        h.width = le32s(p + 4);
        const std::int32_t height = le32s(p + 8);
        if (height == INT32_MIN) damaged("the height is out of range");
        h.topDown = height < 0;
        h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        planes = le16(p + 12);
        h.bits = le16(p + 14);
        if (h.headerSize >= 20) h.compression = le32(p + 16);
        if (h.headerSize >= 36) h.coloursUsed = le32(p + 32);
    }
    if (!h.os2 && h.compression == kJpegOrRle24)
        throw FileError("Unsupported BMP file: it holds a JPEG picture");
    if (!h.os2 && h.compression == kPng)
        throw FileError("Unsupported BMP file: it holds a PNG picture");
    if (planes != 1) damaged("the number of planes is " + std::to_string(planes) + ", not 1");
    if (h.width <= 0) damaged("the width is " + std::to_string(h.width));
    if (h.height == 0) damaged("the height is 0");
    switch (h.bits) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            throw FileError("Unsupported BMP file: " + std::to_string(h.bits) + " bits per pixel");
    }

    std::uint64_t afterHeader = info + h.headerSize;
    const bool fields = !h.os2 && (h.compression == kBitFields || h.compression == kAlphaBitFields);
    switch (h.compression) {
        case kRgb:
            break;
        case kRle8:
            if (h.bits != 8) damaged("RLE8 compression with " + std::to_string(h.bits) + " bits");
            break;
        case kRle4:
            if (h.bits != 4) damaged("RLE4 compression with " + std::to_string(h.bits) + " bits");
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (h.os2 && h.compression == kBitFields)
                throw FileError("Unsupported BMP file: Huffman compression");
            if (h.os2) throw FileError("Unsupported BMP file: compression 6 in an OS/2 header");
            if (h.bits != 16 && h.bits != 32)
                damaged("bit fields with " + std::to_string(h.bits) + " bits per pixel");
            break;
        case kJpegOrRle24:
            if (h.bits != 24) damaged("RLE24 compression with " + std::to_string(h.bits) + " bits");
            break;
        default:
            throw FileError("Unsupported BMP file: compression " + std::to_string(h.compression));
    }
    const bool runLength = h.compression == kRle8 || h.compression == kRle4 ||
                           (h.os2 && h.compression == kJpegOrRle24);
    if (runLength && h.topDown) damaged("a compressed picture cannot be stored top-down");

    if (h.bits == 16) h.masks = {0x7C00, 0x03E0, 0x001F};
    if (h.bits == 32) h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    if (fields) {
        const std::size_t maskBytes = h.compression == kAlphaBitFields ? 16 : 12;
        if (h.headerSize >= 52) {
            h.masks = {le32(p + 40), le32(p + 44), le32(p + 48)};
        } else {
            if (head.size() < afterHeader + maskBytes) truncated();
            const std::uint8_t* m = &head[static_cast<std::size_t>(afterHeader)];
            h.masks = {le32(m), le32(m + 4), le32(m + 8)};
            afterHeader += maskBytes;
        }
        const std::uint64_t pixelMask = h.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const auto [r, g, bl] = h.masks;
        if ((r & g) != 0 || (r & bl) != 0 || (g & bl) != 0) damaged("the colour masks overlap");
        if (((r | g | bl) & ~pixelMask) != 0) damaged("a colour mask is wider than the pixel");
    }
    h.paletteStart = afterHeader;

    // A colour count beyond the file is a damaged header (it once made readers allocate
    // gigabytes); a long but present table is read up to what the depth can index.
    if (h.coloursUsed != 0 &&
        h.paletteStart + std::uint64_t{h.coloursUsed} * h.paletteEntryBytes > fileSize)
        damaged("the colour table is larger than the file");
    if (h.offBits < afterHeader) damaged("the pixel data starts inside the header");
    if (h.offBits >= fileSize) truncated();
    return h;
}

std::vector<std::uint8_t> readPalette(const Header& h, const std::vector<std::uint8_t>& head) {
    if (h.bits > 8) return {};
    std::uint64_t count = h.coloursUsed != 0 ? h.coloursUsed : (1u << h.bits);
    count = std::min<std::uint64_t>(count, 1u << h.bits);
    // The table ends where the pixels begin (OS/2 files may hold fewer than 2^bits colours).
    count = std::min<std::uint64_t>(count, (h.offBits - h.paletteStart) / h.paletteEntryBytes);
    std::vector<std::uint8_t> rgb(256 * 3, 0);  // colours past the table are black
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = h.paletteStart + i * h.paletteEntryBytes;
        if (at + 3 > head.size()) truncated();
        rgb[i * 3] = head[at + 2];
        rgb[i * 3 + 1] = head[at + 1];
        rgb[i * 3 + 2] = head[at];
    }
    return rgb;
}

// Turns one stored row into red, green, blue bytes.
class RowConverter {
  public:
    RowConverter(const Header& h, std::vector<std::uint8_t> palette)
        : bits_(h.bits), palette_(std::move(palette)) {
        if (bits_ == 16 || bits_ == 32) {
            red_ = Channel(h.masks[0]);
            green_ = Channel(h.masks[1]);
            blue_ = Channel(h.masks[2]);
        }
    }

    void convert(const std::uint8_t* in, int width, std::uint8_t* out) const {
        switch (bits_) {
            case 1:
            case 2:
            case 4:
            case 8: {
                const int perByte = 8 / bits_;
                const unsigned mask = (1u << bits_) - 1;
                for (int x = 0; x < width; ++x) {
                    const int shift = 8 - bits_ * (x % perByte + 1);
                    const unsigned index = (in[x / perByte] >> shift) & mask;
                    std::copy_n(&palette_[index * 3], 3, out + x * 3);
                }
                break;
            }
            case 16:
                for (int x = 0; x < width; ++x) put(le16(in + x * 2), out + x * 3);
                break;
            case 24:
                for (int x = 0; x < width; ++x) {
                    out[x * 3] = in[x * 3 + 2];
                    out[x * 3 + 1] = in[x * 3 + 1];
                    out[x * 3 + 2] = in[x * 3];
                }
                break;
            case 32:
                for (int x = 0; x < width; ++x) put(le32(in + x * 4), out + x * 3);
                break;
        }
    }

    const std::uint8_t* colour(unsigned index) const { return &palette_[(index & 0xFF) * 3]; }

  private:
    void put(std::uint32_t pixel, std::uint8_t* out) const {
        out[0] = red_(pixel);
        out[1] = green_(pixel);
        out[2] = blue_(pixel);
    }

    int bits_;
    std::vector<std::uint8_t> palette_;
    Channel red_, green_, blue_;
};

// Rows are converted and written in pieces of this many pixels, so a reader's buffers stay
// small however wide the picture is. A multiple of 8: a piece of a row of 1, 2 or 4 bits a
// pixel starts on a byte.
constexpr int kPiecePixels = 1 << 15;

Picture readUncompressed(ByteSource& source, const Header& h, const RowConverter& converter) {
    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(h.height);
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    const std::uint64_t used = (static_cast<std::uint64_t>(h.width) * h.bits + 7) / 8;
    // Some writers leave out the padding after the last row; the pixels are all there.
    const std::uint64_t needed = stride * static_cast<std::uint64_t>(height - 1) + used;
    if (source.size() - h.offBits < needed) truncated();

    Picture picture(width, height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(std::min(width, kPiecePixels)) * 3);
    auto pictureRow = [&](std::uint64_t fileRow) {
        return static_cast<int>(h.topDown ? fileRow : height - 1 - fileRow);
    };
    // Converts `count` pixels from x0 on, stored at `in`, into row y.
    auto put = [&](const std::uint8_t* in, int y, int x0, int count) {
        converter.convert(in, count, rgb.data());
        picture.writeRow(y, x0, count, rgb.data());
    };
    auto pieceBytes = [&](int count) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(count) * h.bits + 7) / 8);
    };

    std::vector<std::uint8_t> chunk;
    if (stride <= kChunkBytes) {
        // Several rows a read.
        const std::uint64_t rowsPerChunk = kChunkBytes / stride;
        for (std::uint64_t first = 0; first < static_cast<std::uint64_t>(height);
             first += rowsPerChunk) {
            const std::uint64_t rows = std::min<std::uint64_t>(rowsPerChunk, height - first);
            chunk.assign(static_cast<std::size_t>(rows * stride), 0);
            const std::size_t got = source.readAt(
                h.offBits + first * stride, static_cast<std::size_t>(rows * stride), chunk.data());
            if (got < (rows - 1) * stride + used) truncated();  // the file shrank meanwhile
            for (std::uint64_t r = 0; r < rows; ++r) {
                const std::uint8_t* in = chunk.data() + r * stride;
                for (int x0 = 0; x0 < width; x0 += kPiecePixels) {
                    const int count = std::min(kPiecePixels, width - x0);
                    put(in + pieceBytes(x0), pictureRow(first + r), x0, count);
                }
            }
        }
        return picture;
    }
    // Rows wider than a read: each piece of a row is read on its own.
    chunk.resize(pieceBytes(kPiecePixels));
    for (std::uint64_t fileRow = 0; fileRow < static_cast<std::uint64_t>(height); ++fileRow)
        for (int x0 = 0; x0 < width; x0 += kPiecePixels) {
            const int count = std::min(kPiecePixels, width - x0);
            const std::size_t bytes = pieceBytes(count);
            if (source.readAt(h.offBits + fileRow * stride + pieceBytes(x0), bytes, chunk.data()) <
                bytes)
                truncated();
            put(chunk.data(), pictureRow(fileRow), x0, count);
        }
    return picture;
}

// Sequential bytes of a range of the source, fetched a chunk at a time.
class ByteCursor {
  public:
    ByteCursor(ByteSource& source, std::uint64_t start)
        : source_(source), position_(start), end_(source.size()) {}
    // The next byte; throws at the end of the data.
    std::uint8_t next() {
        if (index_ == buffer_.size()) {
            if (position_ >= end_) truncated();
            buffer_.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(65536, end_ - position_)));
            buffer_.resize(source_.readAt(position_, buffer_.size(), buffer_.data()));
            if (buffer_.empty()) truncated();
            position_ += buffer_.size();
            index_ = 0;
        }
        return buffer_[index_++];
    }

  private:
    ByteSource& source_;
    std::uint64_t position_;
    std::uint64_t end_;
    std::vector<std::uint8_t> buffer_;
    std::size_t index_ = 0;
};

// RLE8, RLE4 and RLE24. Runs that pass the right edge are cut there; rows and pixels the
// data skips (delta, early end of line or of picture) stay white. Data that ends before
// the end-of-picture marker, with rows still to come, is a truncated file.
Picture readRunLength(ByteSource& source, const Header& h, const RowConverter& converter) {
    const int width = static_cast<int>(h.width);
    const std::int64_t height = h.height;
    Picture picture(width, static_cast<int>(height));
    // The pixels of the current row are gathered a piece at a time: `piece` holds the piece
    // that starts at pieceStart, and [written, end) is the part of it that runs have reached.
    // Pixels only ever move right within a row and rows only up, so a piece is written once,
    // and what the data skipped inside it is still white.
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(width, kPiecePixels)) * 3,
                                    0xFF);
    std::int64_t pieceStart = 0;
    int written = -1;
    int end = 0;
    std::int64_t x = 0;
    std::int64_t fileRow = 0;
    auto flush = [&] {
        if (written >= 0 && fileRow < height) {
            picture.writeRow(static_cast<int>(height - 1 - fileRow),
                             static_cast<int>(pieceStart) + written, end - written,
                             &piece[static_cast<std::size_t>(written) * 3]);
            std::fill(piece.begin() + written * 3, piece.begin() + end * 3, 0xFF);
        }
        written = -1;
    };
    auto put = [&](const std::uint8_t* rgb) {
        if (x < width) {
            if (x >= pieceStart + kPiecePixels || x < pieceStart) {
                flush();
                pieceStart = x - x % kPiecePixels;
            }
            const int at = static_cast<int>(x - pieceStart);
            std::copy_n(rgb, 3, &piece[static_cast<std::size_t>(at) * 3]);
            if (written < 0) written = at;
            end = at + 1;
        }
        ++x;
    };
    const int bits = h.compression == kRle8 ? 8 : h.compression == kRle4 ? 4 : 24;
    ByteCursor in(source, h.offBits);
    while (fileRow < height) {
        const unsigned count = in.next();
        const unsigned code = in.next();
        if (count > 0) {
            if (bits == 8) {
                for (unsigned i = 0; i < count; ++i) put(converter.colour(code));
            } else if (bits == 4) {
                for (unsigned i = 0; i < count; ++i)
                    put(converter.colour(i % 2 == 0 ? code >> 4 : code & 0x0F));
            } else {
                const std::uint8_t green = in.next();
                const std::uint8_t red = in.next();
                const std::uint8_t rgb[3] = {red, green, static_cast<std::uint8_t>(code)};
                for (unsigned i = 0; i < count; ++i) put(rgb);
            }
        } else if (code == 0) {  // end of line
            flush();
            ++fileRow;
            x = 0;
        } else if (code == 1) {  // end of picture
            break;
        } else if (code == 2) {  // delta: move right and up
            const unsigned dx = in.next();
            const unsigned dy = in.next();
            if (dy > 0) {
                flush();
                fileRow += dy;
            }
            x += dx;
        } else {  // a literal run of `code` pixels, padded to a 16-bit boundary
            unsigned bytes = 0;
            if (bits == 8) {
                for (unsigned i = 0; i < code; ++i) put(converter.colour(in.next()));
                bytes = code;
            } else if (bits == 4) {
                unsigned pair = 0;
                for (unsigned i = 0; i < code; ++i) {
                    if (i % 2 == 0) pair = in.next();
                    put(converter.colour(i % 2 == 0 ? pair >> 4 : pair & 0x0F));
                }
                bytes = (code + 1) / 2;
            } else {
                for (unsigned i = 0; i < code; ++i) {
                    const std::uint8_t blue = in.next();
                    const std::uint8_t green = in.next();
                    const std::uint8_t red = in.next();
                    const std::uint8_t rgb[3] = {red, green, blue};
                    put(rgb);
                }
                bytes = code * 3;
            }
            if (bytes % 2 != 0) in.next();
        }
    }
    flush();
    return picture;
}

}  // namespace

Picture readBmp(ByteSource& source, const ReadLimits& limits) {
    const std::vector<std::uint8_t> head = source.bytes(0, kHeaderBytes);
    const Header h = parseHeader(source, head);
    checkPictureSize(h.width, h.height, limits);
    RowConverter converter(h, readPalette(h, head));
    const bool runLength = h.compression == kRle8 || h.compression == kRle4 ||
                           (h.os2 && h.compression == kJpegOrRle24);
    return runLength ? readRunLength(source, h, converter) : readUncompressed(source, h, converter);
}

}  // namespace pindle::files

// Icons: our own look at the directory chooses the image and checks every size claim;
// Qt's ICO reader then decodes the chosen image.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "files/FileErrors.h"
#include "files/QtPicture.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

constexpr std::uint64_t kMaxIconBytes = 64u << 20;
// Qt refuses to allocate images beyond its own limit (128 MB by default); ours is the
// picture limit as 32-bit pixels.
constexpr int kQtAllocationLimitMb = static_cast<int>(kMaxPixels * 4 >> 20);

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
};

// Width, height and depth that decoding entry `index` gives; damaged entries throw.
Entry describe(const std::vector<std::uint8_t>& data, int index, const ReadLimits& limits) {
    const std::uint8_t* e = &data[6 + 16 * static_cast<std::size_t>(index)];
    const std::uint32_t bytes = le32(e + 8);
    const std::uint32_t offset = le32(e + 12);
    const std::string which = "picture " + std::to_string(index + 1);
    if (std::uint64_t{offset} + bytes > data.size()) damaged(which + " lies outside the file");
    const std::uint8_t* image = data.data() + offset;
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes >= 8 && std::equal(png, png + 8, image)) {
        if (bytes < 8 + 8 + 13) damaged(which + " is cut short");
        const int bitDepth = image[24];
        const int colourType = image[25];
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        return {index, be32(image + 16), be32(image + 20), bitDepth * channels};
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
    return {index, width, height, bits};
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
    Entry best{-1, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const Entry e = describe(data, i, limits);
        checkPictureSize(e.width, e.height, limits);
        const std::int64_t area = e.width * e.height;
        if (best.index < 0 || area > best.width * best.height ||
            (area == best.width * best.height && e.depth > best.depth))
            best = e;
    }

    if (QImageReader::allocationLimit() < kQtAllocationLimitMb)
        QImageReader::setAllocationLimit(kQtAllocationLimitMb);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.jumpToImage(best.index))
        damaged("picture " + std::to_string(best.index + 1) + " cannot be reached");
    QImage image = reader.read();
    if (image.isNull())
        damaged("picture " + std::to_string(best.index + 1) + " cannot be decoded (" +
                reader.errorString().toStdString() + ")");
    if (image.width() != best.width || image.height() != best.height)
        damaged("picture " + std::to_string(best.index + 1) + " is not the size its header gives");
    return fromQImageOnWhite(std::move(image));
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

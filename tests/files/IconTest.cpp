// Icons: which image is read, how transparency becomes white, and how damage is reported.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/Readers.h"

namespace pindle {
namespace {

using namespace filetest;

// Wraps the bytes in a memory source and decodes them with the icon reader, so each test feeds a
// buffer from iconFile or one built by hand.
Picture decode(const Bytes& bytes) {
    files::MemorySource source(bytes);
    return files::readIcon(source);
}

// A square 32-bit image whose pixels all hold one ARGB value, with no palette and no AND mask;
// solid32(2, c) holds four pixels.
IconImage solid32(int size, std::uint32_t argb) {
    return {size, size, 32, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), argb),
            {},   {}};
}

// A square 8-bit image whose pixels are all palette index 1, so it shows `colour`; index 0 (black)
// is never used.
IconImage paletted8(int size, std::uint32_t colour) {
    return {size,
            size,
            8,
            std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 1),
            {0x000000, colour},
            {}};
}

// The 32-bit 32 x 32 image wins over the 8-bit one of the same size, and both win over the 16 and
// 24 pixel images, whatever their order in the file.
TEST(IconReader, TakesTheLargestThenTheDeepestImage) {
    const Colour small = rgb(0x11, 0x22, 0x33);
    const Bytes file = iconFile({solid32(16, 0xFF112233), paletted8(32, 0x445566),
                                 solid32(32, 0xFF778899), paletted8(24, 0xAABBCC)});
    const Picture p = decode(file);
    ASSERT_EQ(p.width(), 32);
    ASSERT_EQ(p.height(), 32);
    EXPECT_EQ(p.pixel(5, 5), rgb(0x77, 0x88, 0x99));
    EXPECT_NE(p.pixel(5, 5), small);
    // Of two equal images, the first.
    const Picture q = decode(iconFile({paletted8(16, 0x010203), paletted8(16, 0x040506)}));
    EXPECT_EQ(q.pixel(0, 0), rgb(1, 2, 3));
}

TEST(IconReader, TransparentPartsAreWhite) {
    // 32 bits: alpha 0 is white, 255 the colour itself, 128 an exact blend with white.
    IconImage alpha = solid32(2, 0xFFFF0000);
    // Pixels run row by row, so the four values land at (0,0), (1,0), (0,1) and (1,1); 0x80 is
    // alpha 128.
    alpha.argb = {0x00000000, 0xFFFF0000, 0x80FF0000, 0x80000000};
    const Picture a = decode(iconFile({alpha}));
    EXPECT_EQ(a.pixel(0, 0), kWhite);
    EXPECT_EQ(a.pixel(1, 0), rgb(255, 0, 0));
    // 0 * 128 / 255 + 255 * 127 / 255 = 127, rounded to nearest.
    EXPECT_EQ(a.pixel(0, 1), rgb(255, 127, 127));
    // Black at alpha 128 gives 0 * 128 / 255 + 255 * 127 / 255, which rounds to 127 on each
    // channel.
    EXPECT_EQ(a.pixel(1, 1), rgb(127, 127, 127));
    // A paletted icon: the AND mask marks the transparent pixels.
    IconImage masked = paletted8(4, 0x000080);
    masked.masked.assign(16, false);
    // In a 4 x 4 image, mask indexes 0 and 15 are the corners (0,0) and (3,3).
    masked.masked[0] = masked.masked[15] = true;
    const Picture m = decode(iconFile({masked}));
    EXPECT_EQ(m.pixel(0, 0), kWhite);
    EXPECT_EQ(m.pixel(3, 3), kWhite);
    EXPECT_EQ(m.pixel(1, 0), rgb(0, 0, 0x80));
}

// An icon of one PNG image of 16 x 16 pixels in `colour`, with `extraChunk` (length, type
// and data as stored, CRC not checked before decoding) after the image header.
Bytes pngIcon(QColor colour, const Bytes& extraChunk = {}) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    Bytes png(bytes.begin(), bytes.end());
    // The PNG signature is 8 bytes and the IHDR chunk 25 (4 length, 4 type, 13 data, 4 CRC), so
    // the extra chunk lands straight after IHDR.
    png.insert(png.begin() + 8 + 25, extraChunk.begin(), extraChunk.end());  // after IHDR
    // The ICO header (reserved, type 1, one image) and one directory entry for a 16 x 16, 32-bit
    // image; put32 then appends the byte count and the data offset, which is 6 header bytes plus
    // 16 for the entry.
    Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    put32(icon, static_cast<std::uint32_t>(png.size()));
    put32(icon, 6 + 16);
    icon.insert(icon.end(), png.begin(), png.end());
    return icon;
}

// A chunk of `length` as its header says, holding `held` bytes of text and a CRC.
Bytes textChunk(std::uint32_t length, std::size_t held) {
    Bytes chunk = {static_cast<std::uint8_t>(length >> 24),
                   static_cast<std::uint8_t>(length >> 16),
                   static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length),
                   't',
                   'E',
                   'X',
                   't'};
    const std::string text = std::string("Comment") + '\0' + "made by a test";
    // The text repeats from its start when `held` passes its 22 bytes; a `held` below `length`
    // leaves the chunk shorter than its header claims.
    for (std::size_t i = 0; i < held; ++i)
        chunk.push_back(static_cast<std::uint8_t>(text[i % text.size()]));
    for (int i = 0; i < 4; ++i) chunk.push_back(0);
    return chunk;
}

TEST(IconReader, ReadsPngImages) {
    const Picture p = decode(pngIcon(QColor(200, 10, 30)));
    ASSERT_EQ(p.width(), 16);
    ASSERT_EQ(p.height(), 16);
    EXPECT_EQ(p.pixel(7, 9), rgb(200, 10, 30));
}

TEST(IconReader, ReadsWhatQtWrites) {
    QImage image(48, 40, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(3, 4, QColor(0, 0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "ico").write(image));
    const Picture p = decode(Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(p.width(), 48);
    ASSERT_EQ(p.height(), 40);
    EXPECT_EQ(p.pixel(0, 0), rgb(10, 200, 30));
    EXPECT_EQ(p.pixel(3, 4), kWhite);
}

TEST(IconReader, EveryFailureIsAnIconErrorWithAReason) {
    // With two images the directory spans 6 + 16 * 2 = 38 bytes, so the cut-in-the-directory case
    // keeps 37 of them.
    const Bytes good = iconFile({solid32(32, 0xFF000000), paletted8(16, 0x123456)});
    // Overwrites four bytes at `at` with `value`, least significant byte first, in a copy of the
    // buffer, so `good` stays intact for later cases.
    auto patch = [](Bytes b, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return b;
    };
    auto patched = [&](std::size_t at, std::uint32_t value) { return patch(good, at, value); };
    // The first directory entry starts at byte 6, and its little-endian field at +12 tells where
    // the first image's data begins; +8 is its byte count.
    const std::uint32_t firstImage = files::le32(&good[6 + 12]);
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Each case needs only its phrase somewhere in the message. 0x53000000 is about 1.4 GB. In the
    // 60000 case the header height is doubled to 120000, since icon bitmaps count the AND mask
    // rows in it.
    const Case cases[] = {
        {"empty", {}, "The file is empty"},
        {"a PNG file", png, "Not an icon file"},
        {"no images", Bytes{0, 0, 1, 0, 0, 0}, "holds no pictures"},
        {"cut in the directory", Bytes(good.begin(), good.begin() + 6 + 16 * 2 - 1), "cut short"},
        {"cut in an image", Bytes(good.begin(), good.begin() + static_cast<long>(firstImage) + 100),
         "outside the file"},
        {"image size beyond the file", patched(6 + 8, 0xFFFFFFF9u), "outside the file"},
        {"byte count too small", patched(6 + 8, 400), "larger than the directory says"},
        {"header claims 60000 x 60000",
         patch(patched(firstImage + 4, 60000), firstImage + 8, 120000), "Picture too large"},
        // The PNG library would allocate and clear 1.4 GB for this chunk before failing.
        {"a PNG chunk claiming 1.4 GB", pngIcon(Qt::red, textChunk(0x53000000u, 21)),
         "PNG chunk longer than the picture"},
        {"a PNG chunk one byte longer than the picture", pngIcon(Qt::red, textChunk(22, 21)),
         "PNG chunk longer than the picture"},
    };
    // A decode that returns counts as a failure, and any exception other than IconError escapes
    // the try and fails the whole test.
    for (const Case& c : cases) {
        try {
            decode(c.bytes);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const files::IconError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace pindle

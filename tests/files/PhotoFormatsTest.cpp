// The formats of today's photos: every file of the photo corpus opens at its upright size,
// the reader is chosen by content, the new writers round-trip, Save picks its format from a
// typed extension, and damaged files of each new format give a message, never a crash.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <random>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/ExifBlock.h"
#include "files/NclxProfile.h"
#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "files/XmpPacket.h"

namespace pindle {
namespace {

using namespace filetest;
using files::PictureFormat;
using files::SaveFormat;

// Gives the corpus's photos directory only when the corpus directory is known and really has one;
// otherwise it gives nullopt, and each test that needs the photos skips instead of failing.
std::optional<fs::path> photoCorpus() {
    const auto dir = corpusDir();
    if (!dir || !fs::is_directory(*dir / "photos")) return std::nullopt;
    return *dir / "photos";
}

// Each case names a file relative to the photos directory, with the width and height expected
// after the reader has applied the file's rotation, mirroring and crop.
struct PhotoCase {
    const char* file;
    int width, height;  // as a photo viewer shows it
};

// Sizes from the corpus manifest; HEIF/AVIF rotation and crop boxes give the upright size.
const PhotoCase kPhotos[] = {
    {"avif/colors-animated-8bpc.avif", 150, 150},
    {"avif/fruits_2layer_thumbsize.avif", 1296, 864},
    {"avif/kimono.mirror-horizontal.avif", 722, 1024},
    {"avif/kimono.rotate90.avif", 722, 1024},
    {"avif/paris_icc_exif_xmp.avif", 403, 302},
    {"avif/sofa_grid1x5_420.avif", 1024, 770},
    {"heif/RGBA_10__128x128.heif", 128, 128},
    {"heif/example.heic", 1280, 854},
    {"heif/rainbow-451x461.heic", 451, 461},
    {"heif/with-alpha-512x512.heic", 512, 512},
    {"icc/apple_gainmap_old.jpg", 384, 512},
    {"icc/paris_exif_xmp_icc_gainmap_bigendian.jpg", 403, 302},
    {"icc/sample.jpg", 290, 442},
    {"orientation/Landscape_1.jpg", 1800, 1200},
    {"other/cogs.gif", 85, 77},
    {"other/sample.tif", 290, 442},
    {"png/kodim03_grayscale_gamma1.6.png", 768, 512},
    {"png/paris_icc_exif_xmp_at_end.png", 403, 302},
    {"webp/random_lossless.webp", 64, 63},
    {"webp/random_lossy.webp", 99, 87},
    {"webp/test.webp", 128, 128},
};

TEST(PhotoCorpus, EveryFileOpensAtItsUprightSize) {
    const auto corpus = photoCorpus();
    if (!corpus) GTEST_SKIP() << "the photo corpus is not on this machine";
    // ASSERT_TRUE ends the test at the first refused file, so the files after it are not checked
    // until that one opens.
    for (const PhotoCase& c : kPhotos) {
        const files::OpenResult r = files::openPictureFile((*corpus / c.file).string());
        ASSERT_TRUE(r.ok) << c.file << ": " << r.message;
        EXPECT_EQ(r.picture.width(), c.width) << c.file;
        EXPECT_EQ(r.picture.height(), c.height) << c.file;
    }
}

// The readers hand over what the files carry besides the pixels, as stored.
TEST(PhotoCorpus, MetadataBlocksAreKept) {
    const auto corpus = photoCorpus();
    if (!corpus) GTEST_SKIP() << "the photo corpus is not on this machine";
    // exif and icc are compared both ways, so a block that should be absent must also be empty;
    // xmp is only checked when it is true.
    struct Case {
        const char* file;
        bool exif, xmp, icc;  // xmp: false = not looked at
    } cases[] = {
        {"png/paris_icc_exif_xmp_at_end.png", true, true, true},
        {"avif/paris_icc_exif_xmp.avif", true, true, true},
        {"heif/rainbow-451x461.heic", false, false, true},
        {"webp/test.webp", false, false, false},
        {"other/sample.tif", false, false, false},
    };
    for (const Case& c : cases) {
        const files::Photo photo = files::readPhotoFile((*corpus / c.file).string());
        EXPECT_EQ(!photo.metadata.exif.empty(), c.exif) << c.file;
        if (c.xmp) {
            EXPECT_FALSE(photo.metadata.xmp.empty()) << c.file;
        }
        EXPECT_EQ(!photo.metadata.icc.empty(), c.icc) << c.file;
        // A kept EXIF block must begin with a TIFF byte-order header, little-endian "II*\0" or
        // big-endian "MM\0*". The ASSERT_GE guarantees the four bytes that memcmp reads.
        if (!photo.metadata.exif.empty()) {
            const auto& e = photo.metadata.exif;
            ASSERT_GE(e.size(), 4u) << c.file;
            EXPECT_TRUE(std::memcmp(e.data(), "II*\0", 4) == 0 ||
                        std::memcmp(e.data(), "MM\0*", 4) == 0)
                << c.file;
        }
        if (!photo.metadata.xmp.empty()) {
            const std::string xmp(photo.metadata.xmp.begin(), photo.metadata.xmp.end());
            EXPECT_NE(xmp.find("x:xmpmeta"), std::string::npos) << c.file;
        }
    }
}

// PNG files written by Qt, read through libpng: the same pixels for every kind.
TEST(PngReader, EveryKindGivesQtsPixels) {
    // Each QImage format is saved as a PNG by Qt and read back through our reader. The expected
    // picture is the same QImage flattened on white, so only the decoder's rounding (at most 1 per
    // channel) may differ.
    TempDir dir;
    const Picture source = patternPicture(37, 23);
    const QImage colour = files::toQImage(source);
    struct Case {
        const char* name;
        QImage image;
    } cases[] = {
        {"rgb.png", colour},
        {"grey.png", colour.convertToFormat(QImage::Format_Grayscale8)},
        {"grey16.png", colour.convertToFormat(QImage::Format_Grayscale16)},
        {"rgb16.png", colour.convertToFormat(QImage::Format_RGBX64)},
        {"palette.png", colour.convertToFormat(QImage::Format_Indexed8)},
        {"mono.png", colour.convertToFormat(QImage::Format_Mono)},
    };
    for (const Case& c : cases) {
        const std::string name = dir / c.name;
        ASSERT_TRUE(c.image.save(QString::fromStdString(name), "PNG")) << c.name;
        const Picture expected = files::fromQImageOnWhite(c.image);
        const files::OpenResult r = files::openPictureFile(name);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_LE(maxChannelDifference(r.picture, expected), 1) << c.name;
    }
    // Half-transparent red on white.
    QImage alpha(3, 2, QImage::Format_ARGB32);
    // Alpha 128 of 255 over white: green and blue become 0 × 128/255 + 255 × 127/255 = 127, and
    // red stays 255, hence rgb(255, 127, 127).
    alpha.fill(qRgba(255, 0, 0, 128));
    ASSERT_TRUE(alpha.save(QString::fromStdString(dir / "alpha.png"), "PNG"));
    const Picture onWhite = files::readPictureFile(dir / "alpha.png");
    EXPECT_EQ(onWhite.pixel(2, 1), rgb(255, 127, 127));
}

// Each case copies one file's bytes under a misleading or missing extension. The picture must
// still be the source's, so the reader was chosen by the first bytes and not by the name.
TEST(ContentSniffing, TheContentChoosesTheReader) {
    TempDir dir;
    const Picture picture = patternPicture(20, 12);
    files::writePictureFile(dir / "p.png", picture, SaveFormat::Png);
    files::writePictureFile(dir / "p.bmp", picture, SaveFormat::Bmp);
    files::writePictureFile(dir / "p.webp", picture, SaveFormat::Webp);
    files::writePictureFile(dir / "p.jpg", picture, SaveFormat::Jpeg);
    // JPEG is lossy, so files with JPEG content are compared with the decode of p.jpg, not with
    // the pattern that was written.
    const Picture jpeg = files::readPictureFile(dir / "p.jpg");
    struct Case {
        const char* from;
        const char* name;
        const Picture& expected;
    } cases[] = {
        {"p.png", "png-named.jpg", picture},   {"p.png", "png-named.JPEG", picture},
        {"p.png", "no-extension", picture},    {"p.png", "png-named.bmp", picture},
        {"p.bmp", "bmp-named.png", picture},   {"p.bmp", "bmp-named.ico", picture},
        {"p.jpg", "jpeg-named.bmp", jpeg},     {"p.jpg", "jpeg-named.txt", jpeg},
        {"p.webp", "webp-named.jpg", picture}, {"p.webp", "WEBP", picture},
    };
    for (const Case& c : cases) {
        writeBytes(dir / c.name, readBytes(dir / c.from));
        const files::OpenResult r = files::openPictureFile(dir / c.name);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_EQ(r.picture, c.expected) << c.name;
    }
}

// A plain literal ends at its first NUL, so "BM\x36\0\0\0" reaches readerForContent as three
// bytes. Heads whose NULs matter are built with an explicit length. In the fifth ftyp case the box
// size is 0x10: the box covers size, "ftyp", the major brand and the minor version (16 bytes), so
// "heic" at bytes 16 to 19 lies outside it.
TEST(ContentSniffing, FirstBytesTable) {
    struct Case {
        std::string head;
        PictureFormat format;
    } cases[] = {
        {"BM\x36\0\0\0", PictureFormat::Bmp},
        {"\xFF\xD8\xFF\xE0", PictureFormat::Jpeg},
        {"\x89PNG\r\n\x1a\n", PictureFormat::Png},
        {"GIF87a", PictureFormat::Gif},
        {"GIF89a", PictureFormat::Gif},
        {"GIF90a", PictureFormat::None},
        {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), PictureFormat::Webp},
        {std::string("RIFF\0\0\0\0WAVEfmt ", 16), PictureFormat::None},
        {std::string("II*\0", 4), PictureFormat::Tiff},
        {std::string("MM\0*", 4), PictureFormat::Tiff},
        {std::string("\0\0\0\x18"
                     "ftypheic\0\0\0\0mif1",
                     20),
         PictureFormat::Heif},
        {std::string("\0\0\0\x1c"
                     "ftypavif\0\0\0\0avifmif1miaf",
                     28),
         PictureFormat::Heif},
        {std::string("\0\0\0\x18"
                     "ftypisom\0\0\0\0mif1",
                     20),
         PictureFormat::Heif},
        {std::string("\0\0\0\x18"
                     "ftypisom\0\0\0\0mp41",
                     20),
         PictureFormat::None},
        // A brand past the box's end does not count.
        {std::string("\0\0\0\x10"
                     "ftypisom\0\0\0\0heic",
                     20),
         PictureFormat::None},
        {std::string("\0\0\1\0\1\0", 6), PictureFormat::Icon},
        {std::string("\xD7\xCD\xC6\x9A", 4), PictureFormat::None},  // placeable WMF: by name
        {"", PictureFormat::None},
        {"B", PictureFormat::None},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.head.data());
        EXPECT_EQ(files::readerForContent(bytes, c.head.size()), c.format) << c.head;
    }
}

// The pattern is seeded with the width, so each size has other pixels. The 1 × 1 and 300 × 7 sizes
// cover the smallest picture and a wide, short one. Both formats are lossless, so equality is
// exact.
TEST(Writers, PngAndLosslessWebpRoundTripExactly) {
    TempDir dir;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{300, 7}}) {
        const Picture picture = patternPicture(w, h, static_cast<unsigned>(w));
        for (const auto& [name, format] :
             {std::pair{"a.png", SaveFormat::Png}, std::pair{"a.webp", SaveFormat::Webp}}) {
            files::writePictureFile(dir / name, picture, format);
            EXPECT_EQ(files::readPictureFile(dir / name), picture) << name << " " << w << "x" << h;
        }
    }
}

// EXIF and XMP go into the WebP file as chunks, the orientation set to 1.
TEST(Writers, WebpCarriesExifAndXmp) {
    TempDir dir;
    // The 26 bytes form an "II" header with the IFD at offset 8, then a count of 1 and one entry:
    // tag 0x0112, type 3, count 1, value 6 at byte 18. A next-IFD offset of 0 follows.
    files::PhotoMetadata metadata;
    // Little-endian TIFF structure, one IFD entry: orientation 6.
    metadata.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                     0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>";
    metadata.xmp.assign(xmp.begin(), xmp.end());
    const Picture picture = patternPicture(16, 9);
    files::writePictureFile(dir / "m.webp", picture, SaveFormat::Webp, metadata);
    const files::Photo back = files::readPhotoFile(dir / "m.webp");
    // Equal to the source, not rotated by orientation 6, because the writer stored 1. The block
    // keeps its length and only the value at byte 18 changes.
    EXPECT_EQ(back.picture, picture);  // not turned: the orientation was reset
    ASSERT_EQ(back.metadata.exif.size(), metadata.exif.size());
    EXPECT_EQ(back.metadata.exif[18], 1);
    EXPECT_EQ(back.metadata.xmp, metadata.xmp);
}

// Pictures without metadata are written exactly as before by both old writers.
TEST(Writers, EmptyMetadataWritesTheSameBytes) {
    // Three ways of writing must give the same bytes for JPEG and BMP: without a metadata
    // argument, with an empty PhotoMetadata, and through writeJpeg or writeBmp on an open FILE.
    TempDir dir;
    const Picture picture = patternPicture(33, 17);
    for (const auto& [name, format] :
         {std::pair{"x.jpg", SaveFormat::Jpeg}, std::pair{"x.bmp", SaveFormat::Bmp}}) {
        files::writePictureFile(dir / name, picture, format);
        const Bytes before = readBytes(dir / name);
        files::writePictureFile(dir / name, picture, format, files::PhotoMetadata{});
        EXPECT_EQ(readBytes(dir / name), before) << name;
        std::FILE* out = std::fopen((dir / "direct").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        if (format == SaveFormat::Jpeg)
            files::writeJpeg(picture, out);
        else
            files::writeBmp(picture, out);
        std::fclose(out);
        EXPECT_EQ(readBytes(dir / "direct"), before) << name;
    }
}

// A typed extension of a writable format wins over the dialog's filter, matched without regard to
// case and kept as typed. Any other extension is replaced by the filter's, and a name without one
// gets it added. Only the last path component counts, as "/a.png/photo" shows.
TEST(SaveTarget, ATypedWritableExtensionChoosesTheFormat) {
    struct Case {
        const char* chosen;
        SaveFormat filter;
        const char* name;
        SaveFormat format;
    } cases[] = {
        {"card.bmp", SaveFormat::Jpeg, "card.bmp", SaveFormat::Bmp},
        {"card.BMP", SaveFormat::Jpeg, "card.BMP", SaveFormat::Bmp},
        {"photo.jpeg", SaveFormat::Bmp, "photo.jpeg", SaveFormat::Jpeg},
        {"photo.JPG", SaveFormat::Png, "photo.JPG", SaveFormat::Jpeg},
        {"shot.png", SaveFormat::Jpeg, "shot.png", SaveFormat::Png},
        {"web.WebP", SaveFormat::Bmp, "web.WebP", SaveFormat::Webp},
        // Not a writable format: the filter's extension replaces or is added.
        {"photo", SaveFormat::Jpeg, "photo.jpg", SaveFormat::Jpeg},
        {"photo", SaveFormat::Webp, "photo.webp", SaveFormat::Webp},
        {"my.holiday", SaveFormat::Png, "my.png", SaveFormat::Png},
        {"scan.tif", SaveFormat::Bmp, "scan.bmp", SaveFormat::Bmp},
        {"phone.heic", SaveFormat::Jpeg, "phone.jpg", SaveFormat::Jpeg},
        {"/a.png/photo", SaveFormat::Bmp, "/a.png/photo.bmp", SaveFormat::Bmp},
    };
    for (const Case& c : cases) {
        const files::SaveTarget t = files::saveTarget(c.chosen, c.filter);
        EXPECT_EQ(t.name, c.name) << c.chosen;
        EXPECT_EQ(t.format, c.format) << c.chosen;
    }
}

// Entry 0 is the combined "All pictures (" filter, and entries 1 and 2 are JPEG and BMP. Each
// pattern must be followed by a space, so "*.tif" cannot be found inside "*.tiff".
TEST(FileDialogs, FiltersListEveryFormat) {
    const std::vector<std::string> open = files::openFilters();
    ASSERT_GE(open.size(), 3u);
    EXPECT_EQ(open[1], "*.jpg");
    EXPECT_EQ(open[2], "*.bmp");
    for (const char* pattern :
         {"*.jpg", "*.JPG", "*.jpeg", "*.JPEG", "*.png", "*.PNG", "*.webp", "*.heic", "*.HEIC",
          "*.avif", "*.tif", "*.tiff", "*.gif", "*.bmp", "*.ico", "*.wmf", "*.emf"})
        EXPECT_NE(open[0].find(std::string(pattern) + " "), std::string::npos) << pattern;
    EXPECT_EQ(open[0].rfind("All pictures (", 0), 0u);
    EXPECT_EQ(files::saveFilters(),
              (std::vector<std::string>{"*.jpg", "*.bmp", "PNG (*.png)", "WebP (*.webp)"}));
}

// Truncations and random damage of a file of each new format give a picture or a message
// that names the format's damage, never a crash.
TEST(DamagedPhotos, TruncatedAndMutatedFilesGiveAMessage) {
    // PNG and WebP sources are always tested; HEIC, AVIF, TIFF and GIF are added only when the
    // photo corpus exists.
    TempDir dir;
    const Picture picture = patternPicture(40, 30);
    files::writePictureFile(dir / "ok.png", picture, SaveFormat::Png);
    files::writePictureFile(dir / "ok.webp", picture, SaveFormat::Webp);
    std::vector<std::pair<std::string, Bytes>> sources = {{"png", readBytes(dir / "ok.png")},
                                                          {"webp", readBytes(dir / "ok.webp")}};
    if (const auto corpus = photoCorpus()) {
        sources.emplace_back("heic", readBytes(*corpus / "heif/rainbow-451x461.heic"));
        sources.emplace_back("avif", readBytes(*corpus / "avif/paris_icc_exif_xmp.avif"));
        sources.emplace_back("tif", readBytes(*corpus / "other/sample.tif"));
        sources.emplace_back("gif", readBytes(*corpus / "other/cogs.gif"));
    }
    // The fixed seed 7 gives the same damage on every run. Mutations pick offsets in [16, size),
    // so the first 16 bytes stay intact and the content sniffing still picks the same reader.
    std::mt19937 random(7);
    for (const auto& [ext, bytes] : sources) {
        std::vector<Bytes> variants;
        // Three truncations are made: to 12 bytes, to a third, and to all but the last 5 bytes.
        for (std::size_t keep : {std::size_t{12}, bytes.size() / 3, bytes.size() - 5})
            variants.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        for (int i = 0; i < 4; ++i) {
            Bytes mutated = bytes;
            for (int k = 0; k < 20; ++k)
                mutated[16 + random() % (mutated.size() - 16)] =
                    static_cast<std::uint8_t>(random());
            variants.push_back(mutated);
        }
        int refused = 0;
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const std::string name = dir / ("bad" + std::to_string(v) + "." + ext);
            writeBytes(name, variants[v]);
            const files::OpenResult r = files::openPictureFile(name);
            // A refusal may happen or not for a mutated file, but when it happens the message
            // starts with "Error, no picture", a newline, the file name and a newline, and a
            // reason must follow.
            if (!r.ok) {
                ++refused;
                EXPECT_EQ(r.message.rfind("Error, no picture\n" + name + "\n", 0), 0u) << r.message;
                EXPECT_GT(r.message.size(), ("Error, no picture\n" + name + "\n").size()) << ext;
            }
        }
        // The truncations are refused at least where the header is cut.
        EXPECT_GE(refused, 1) << ext;
    }
}

// The content "hello" matches no reader, so the reader is chosen by the extension and names the
// format it expected. The unknown ".xyz" gets the general "cannot be opened".
TEST(DamagedPhotos, NamesThatPromiseAFormatSaySo) {
    TempDir dir;
    for (const auto& [name, reason] :
         {std::pair{"junk.png", "not a PNG file"}, std::pair{"junk.webp", "not a WebP file"},
          std::pair{"junk.heic", "not a HEIF file"}, std::pair{"junk.tiff", "not a TIFF file"},
          std::pair{"junk.gif", "not a GIF file"}, std::pair{"junk.xyz", "cannot be opened"}}) {
        writeBytes(dir / name, Bytes{'h', 'e', 'l', 'l', 'o'});
        const files::OpenResult r = files::openPictureFile(dir / name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_NE(r.message.find(reason), std::string::npos) << r.message;
    }
}

// A little-endian grey TIFF of width x 1 pixels with the given orientation tag, uncompressed.
Bytes greyTiff(const Bytes& row, unsigned orientation) {
    // An 8-byte header points to the IFD at offset 8. The IFD is a 2-byte count, 10 entries of 12
    // bytes and a 4-byte zero next offset, so the strip starts at 8 + 2 + 120 + 4 = 134.
    Bytes t = {'I', 'I', 42, 0};
    put32(t, 8);
    const struct {
        unsigned tag, type;
        std::uint32_t value;
    } entries[] = {
        {256, 3, static_cast<std::uint32_t>(row.size())},  // width
        {257, 3, 1},                                       // height
        {258, 3, 8},                                       // bits per sample
        {259, 3, 1},                                       // no compression
        {262, 3, 1},                                       // black is zero
        {273, 4, 8 + 2 + 10 * 12 + 4},                     // the strip, after the IFD
        {274, 3, orientation},
        {277, 3, 1},                                       // samples per pixel
        {278, 3, 1},                                       // rows per strip
        {279, 4, static_cast<std::uint32_t>(row.size())},  // strip bytes
    };
    put16(t, 10);
    for (const auto& e : entries) {
        put16(t, e.tag);
        put16(t, e.type);
        put32(t, 1);
        put32(t, e.value);
    }
    put32(t, 0);
    t.insert(t.end(), row.begin(), row.end());
    return t;
}

// The pixels as stored, the orientation tag as an EXIF block of its own (turned upright
// with the photo's other EXIF orientations).
TEST(TiffReader, GreyPixelsAndTheOrientationTag) {
    TempDir dir;
    writeBytes(dir / "grey.tif", greyTiff({0, 100, 255}, 6));
    const files::Photo photo = files::readPhotoFile(dir / "grey.tif");
    // The block is made by the reader from the TIFF's orientation tag, laid out like the EXIF
    // above, so byte 18 holds the entry's value.
    ASSERT_FALSE(photo.metadata.exif.empty());
    EXPECT_EQ(std::string(photo.metadata.exif.begin(), photo.metadata.exif.begin() + 4),
              std::string("II*\0", 4));
    EXPECT_EQ(photo.metadata.exif[18], 6);  // the value of the one entry
    // Stored 3 x 1; upright it is 1 x 3.
    const Picture& p = photo.picture;
    // Orientation 6 turns the 3 × 1 strip into 1 × 3. Depending on the direction of the turn,
    // either end comes first, so the first pixel may be black or white. The middle sample, 100,
    // stays in the middle either way.
    ASSERT_EQ(p.width() * p.height(), 3);
    const Colour first = p.width() == 3 ? p.pixel(0, 0) : p.pixel(0, 0);
    const Colour middle = p.width() == 3 ? p.pixel(1, 0) : p.pixel(0, 1);
    EXPECT_TRUE(first == rgb(0, 0, 0) || first == rgb(255, 255, 255));
    EXPECT_EQ(middle, rgb(100, 100, 100));

    // Orientation 1 needs no EXIF block.
    writeBytes(dir / "upright.tif", greyTiff({7, 8}, 1));
    // With orientation 1 the picture stays 2 × 1, so pixel (1, 0) is the second stored sample, 8.
    const files::Photo upright = files::readPhotoFile(dir / "upright.tif");
    EXPECT_TRUE(upright.metadata.exif.empty());
    EXPECT_EQ(upright.picture.pixel(1, 0), rgb(8, 8, 8));
}

// The decoder helper under a memory limit it cannot live with: an ordinary refusal naming
// the decoder.
TEST(DecoderHelper, ALimitIsARefusal) {
    TempDir dir;
    // 3000 x 3000 white: a small file whose pixels need over 60 MB to decode.
    files::writePictureFile(dir / "p.webp", Picture(3000, 3000), SaveFormat::Webp);
    files::ReadLimits limits;
    // 16 << 20 is 16,777,216 bytes, under what the 3000 × 3000 decode needs. The later open
    // without limits shows that the refusal comes from the limit, not from the file.
    limits.helper.memoryBytes = std::uint64_t{16} << 20;
    const files::OpenResult r = files::openPictureFile(dir / "p.webp", limits);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("the picture decoder"), std::string::npos) << r.message;
    // With the usual limits the same file opens.
    EXPECT_TRUE(files::openPictureFile(dir / "p.webp").ok);
}

// Colours given as code points: sRGB's need no profile, others get one of their primaries.
TEST(NclxProfile, OnlyColoursOtherThanSrgbGetAProfile) {
    // Code points of sRGB need no profile, so an empty result means the colours are used as they
    // are.
    const files::NclxColours bt709{1, 13, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    EXPECT_TRUE(files::nclxProfile(bt709).empty());
    files::NclxColours unspecified = bt709;
    unspecified.primaries = 2;
    unspecified.transfer = 2;
    EXPECT_TRUE(files::nclxProfile(unspecified).empty());
    const files::NclxColours p3{12, 13, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
    // A real profile must be longer than the 128-byte ICC header, carry the "acsp" signature at
    // byte 36 and the "RGB " colour space at byte 16.
    const std::vector<std::uint8_t> profile = files::nclxProfile(p3);
    ASSERT_GT(profile.size(), 128u);
    EXPECT_EQ(std::string(profile.begin() + 36, profile.begin() + 40), "acsp");
    EXPECT_EQ(std::string(profile.begin() + 16, profile.begin() + 20), "RGB ");
    files::NclxColours pq = p3;
    pq.transfer = 16;  // high dynamic range: not described by a profile
    EXPECT_TRUE(files::nclxProfile(pq).empty());
}

// The first frame of the animated GIF as Qt's reader draws it, transparency on white.
TEST(GifReader, FirstFrameAsQtDrawsIt) {
    const auto corpus = photoCorpus();
    if (!corpus) GTEST_SKIP() << "the photo corpus is not on this machine";
    const fs::path file = *corpus / "other/cogs.gif";
    // The whole first frame must match Qt's reader pixel for pixel, with transparent pixels put on
    // white.
    const Picture ours = files::readPictureFile(file.string());
    const Picture qt = loadReference(file);
    ASSERT_EQ(qt.width(), 85);
    EXPECT_EQ(ours, qt);
    // Cut short: a message, not a picture.
    TempDir dir;
    const Bytes bytes = readBytes(file);
    // Cut to 400 bytes, the file must be refused with the GIF reader's damage message, not shown
    // as a partial frame.
    writeBytes(dir / "cut.gif", Bytes(bytes.begin(), bytes.begin() + 400));
    const files::OpenResult r = files::openPictureFile(dir / "cut.gif");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Damaged GIF file"), std::string::npos) << r.message;
}

// pindle-batch reads the photo formats by content and writes by the name's ending; a WebP
// written from a photo keeps its EXIF and XMP.
TEST(PhotoBatch, ConvertsAndKeepsTheMetadata) {
    const auto corpus = photoCorpus();
    if (!corpus) GTEST_SKIP() << "the photo corpus is not on this machine";
    TempDir dir;
    struct Case {
        const char* in;
        const char* out;
        int width, height;
    } cases[] = {
        {"avif/paris_icc_exif_xmp.avif", "paris.webp", 403, 302},
        {"heif/rainbow-451x461.heic", "rainbow.PNG", 451, 461},
        {"other/sample.tif", "sample.bmp", 290, 442},
        {"webp/random_lossy.webp", "frame.jpeg", 99, 87},
    };
    for (const Case& c : cases) {
        const std::string out = dir / c.out;
        // The batch tool gets the input and the output name only; the output's format comes from
        // its ending, matched without regard to case, as ".PNG" and ".jpeg" show. The sizes read
        // back must be the upright ones.
        ASSERT_EQ(runCommand(std::string(PINDLE_BATCH) + " '" + (*corpus / c.in).string() + "' '" +
                             out + "' 2>/dev/null"),
                  0)
            << c.in;
        const files::Photo photo = files::readPhotoFile(out);
        EXPECT_EQ(photo.picture.width(), c.width) << c.out;
        EXPECT_EQ(photo.picture.height(), c.height) << c.out;
    }
    // The WebP's metadata must equal what the saving functions make of the original's.
    // exifForSaving is given the decoded picture's width and height, so the kept EXIF depends on
    // the upright size.
    const files::Photo original = files::readPhotoFile((*corpus / cases[0].in).string());
    const files::Photo webp = files::readPhotoFile(dir / "paris.webp");
    EXPECT_EQ(webp.metadata.xmp, files::xmpForSaving(original.metadata.xmp));
    EXPECT_EQ(webp.metadata.exif,
              files::exifForSaving(original.metadata.exif, original.picture.width(),
                                   original.picture.height()));
}

}  // namespace
}  // namespace pindle

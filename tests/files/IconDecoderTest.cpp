// The icon decoders against Qt's ICO reader, through which the program read icons before:
// every icon of the shared corpus and a table of generated ones (every bitmap depth, every
// PNG colour type, bit depth and interlace, odd sizes, damaged variants) give exactly what
// Qt's decode drawn on white gives, and are refused where Qt refuses them. Where Qt's
// reader was plainly wrong (a 24-bit image's mask ignored, a V5 header read as pixels, a
// 1-bit image of other than two colours read as bytes, a 16-bit colour PNG's tRNS colour
// ignored) the sound result is checked instead.
#include <gtest/gtest.h>
#include <png.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <csetjmp>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/PictureFiles.h"
#include "files/QtPicture.h"
#include "files/Readers.h"

namespace pindle {
namespace {

using namespace filetest;

// ---- The oracle: Qt's reader, as the program used it ------------------------------------

// The image `index` of an icon file as Qt's ICO reader decodes it; nothing where Qt refuses.
std::optional<QImage> qtImage(const Bytes& file, int index, std::string* error = nullptr) {
    if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.jumpToImage(index)) return std::nullopt;
    QImage image = reader.read();
    if (error != nullptr) *error = reader.errorString().toStdString();
    if (image.isNull()) return std::nullopt;
    return image;
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The image the reader chooses: the largest, of those the deepest, the first of equals.
int chosenImage(const Bytes& file) {
    int best = -1;
    std::int64_t bestArea = 0;
    int bestDepth = 0;
    for (int i = 0; i < files::le16(&file[4]); ++i) {
        const std::uint8_t* e = &file[6 + 16 * static_cast<std::size_t>(i)];
        const std::uint8_t* image = &file[files::le32(e + 12)];
        std::int64_t area = 0;
        int depth = 0;
        if (image[0] == 0x89 && image[1] == 'P') {
            area = std::int64_t{be32(image + 16)} * be32(image + 20);
            const int type = image[25];
            depth = image[24] * (type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1);
        } else {
            area = std::int64_t{e[0] != 0 ? e[0] : files::le32s(image + 4)} *
                   (e[1] != 0 ? e[1] : files::le32s(image + 8) / 2);
            depth = files::le16(image + 14) != 0 ? files::le16(image + 14) : files::le16(e + 6);
        }
        if (best < 0 || area > bestArea || (area == bestArea && depth > bestDepth))
            best = i, bestArea = area, bestDepth = depth;
    }
    return best;
}

// Where two pictures first differ, for the failure message.
std::string firstDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return "size " + std::to_string(a.width()) + " x " + std::to_string(a.height()) +
               " against " + std::to_string(b.width()) + " x " + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                auto hex = [](Colour c) {
                    char s[16];
                    std::snprintf(s, sizeof s, "%06x", static_cast<unsigned>(c) & 0xFFFFFF);
                    return std::string(s);
                };
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + hex(a.pixel(x, y)) + " against " + hex(b.pixel(x, y));
            }
    return "";
}

// What our reader gives for `file` equals Qt's decode of the chosen image drawn on white,
// after `sound` (the correction of a fault of Qt's reader, where one applies), or Qt's
// decode of `oracle` where given; where Qt refuses the image, ours is refused with the
// message the program gave. Returns whether a picture came back.
bool expectAsQt(const std::string& what, const Bytes& file,
                const std::function<void(QImage&)>& sound = {}, const Bytes* oracle = nullptr) {
    files::MemorySource source(file);
    std::string qtError;
    const int index = chosenImage(file);
    std::optional<QImage> qt = qtImage(oracle != nullptr ? *oracle : file, index, &qtError);
    try {
        const Picture ours = files::readIcon(source);
        if (!qt) {
            ADD_FAILURE() << what << ": read, Qt refuses it (" << qtError << ")";
            return true;
        }
        if (sound) sound(*qt);
        const Picture expected = files::fromQImageOnWhite(*qt);
        const std::string difference = firstDifference(ours, expected);
        EXPECT_EQ(difference, "") << what << " differs from Qt's decode";
        return true;
    } catch (const files::IconError& e) {
        const std::string message = e.what();
        if (message.find("cannot be decoded") == std::string::npos) {
            ADD_FAILURE() << what << ": refused before decoding: " << message;
        } else {
            EXPECT_FALSE(qt.has_value()) << what << ": refused (" << message << "), Qt reads it";
            EXPECT_EQ(message, "Damaged icon file: picture " + std::to_string(index + 1) +
                                   " cannot be decoded (" + qtError + ")")
                << what;
        }
        return false;
    }
}

// ---- Generated bitmap entries ------------------------------------------------------------

struct Dib {
    int width, height;
    int bits;
    std::uint32_t coloursUsed = 0;
    std::uint32_t headerSize = 40;
    int directoryWidth = -1, directoryHeight = -1;  // -1: the size (0 for 256)
    int directoryBits = -1;                         // -1: bits
    int headerBits = -1;                            // -1: bits
    unsigned seed = 1;
};

// An icon of one bitmap entry with random colours, pixels and mask; 32-bit pixels take
// every alpha.
Bytes dibIcon(const Dib& d) {
    std::mt19937 random(d.seed);
    auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
    const int headerBits = d.headerBits >= 0 ? d.headerBits : d.bits;
    const std::uint64_t tableEntries =
        d.bits <= 8 ? (d.coloursUsed != 0 ? d.coloursUsed : 1u << d.bits) : 0;
    Bytes image;
    put32(image, d.headerSize);
    put32(image, static_cast<std::uint32_t>(d.width));
    put32(image, static_cast<std::uint32_t>(d.height * 2));
    put16(image, 1);
    put16(image, static_cast<unsigned>(headerBits));
    for (int i = 0; i < 4; ++i) put32(image, 0);
    put32(image, d.coloursUsed);
    put32(image, 0);
    image.resize(d.headerSize, 0);
    for (std::uint64_t i = 0; i < tableEntries * 4; ++i) image.push_back(byte());
    const std::size_t stride = (static_cast<std::size_t>(d.width) * d.bits + 31) / 32 * 4;
    for (std::size_t i = 0; i < stride * static_cast<std::size_t>(d.height); ++i)
        image.push_back(byte());
    const std::size_t maskStride = (static_cast<std::size_t>(d.width) + 31) / 32 * 4;
    for (std::size_t i = 0; i < maskStride * static_cast<std::size_t>(d.height); ++i)
        image.push_back(byte());

    auto dimension = [](int given, int size) {
        return static_cast<unsigned>(given >= 0 ? given : size >= 256 ? 0 : size);
    };
    Bytes file = {0, 0, 1, 0, 1, 0};
    put8(file, dimension(d.directoryWidth, d.width));
    put8(file, dimension(d.directoryHeight, d.height));
    put8(file, 0);
    put8(file, 0);
    put16(file, 1);
    put16(file, static_cast<unsigned>(d.directoryBits >= 0 ? d.directoryBits : d.bits));
    put32(file, static_cast<std::uint32_t>(image.size()));
    put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// The AND mask of a one-entry bitmap icon made white in Qt's decode.
std::function<void(QImage&)> maskWhite(const Bytes& file, std::uint32_t headerSize) {
    return [file, headerSize](QImage& image) {
        image.convertTo(QImage::Format_ARGB32);
        const int w = image.width(), h = image.height();
        const std::size_t stride = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
        const std::size_t maskAt = 22 + headerSize + stride * static_cast<std::size_t>(h);
        const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((file[maskAt + (h - 1 - y) * maskStride + x / 8] >> (7 - x % 8)) & 1)
                    image.setPixel(x, y, 0);
    };
}

// A one-entry icon of bitmap entry `index` of `file` with its header cut to 40 bytes.
Bytes withPlainHeader(const Bytes& file, int index) {
    const std::uint8_t* e = &file[6 + 16 * static_cast<std::size_t>(index)];
    const std::size_t at = files::le32(e + 12);
    const std::uint32_t bytes = files::le32(e + 8);
    const std::uint32_t headerSize = files::le32(&file[at]);
    Bytes plain = {0, 0, 1, 0, 1, 0};
    plain.insert(plain.end(), e, e + 8);
    put32(plain, bytes - (headerSize - 40));
    put32(plain, 22);
    plain.insert(plain.end(), file.begin() + static_cast<long>(at),
                 file.begin() + static_cast<long>(at) + 40);
    plain[22] = 40;
    plain.insert(plain.end(), file.begin() + static_cast<long>(at + headerSize),
                 file.begin() + static_cast<long>(at + bytes));
    return plain;
}

TEST(IconDecoder, BitmapsReadAsQtReadsThem) {
    std::vector<std::pair<std::string, Dib>> cases;
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 5}, {33, 17}, {256, 256}, {255, 3}};
    unsigned seed = 1;
    for (const auto& [w, h] : sizes)
        for (int bits : {1, 4, 8, 24, 32})
            cases.push_back(
                {std::to_string(bits) + "-bit " + std::to_string(w) + " x " + std::to_string(h),
                 Dib{w, h, bits, 0, 40, -1, -1, -1, -1, seed++}});
    // Part tables (indices past the table), the directory's depth where the header has none,
    // and what Qt refuses: 2 and 16 bits, more than 256 colours, more than 256 pixels.
    cases.push_back({"4-bit, 3 colours", Dib{20, 9, 4, 3}});
    cases.push_back({"8-bit, 100 colours", Dib{40, 40, 8, 100}});
    cases.push_back({"8-bit, 256 colours listed", Dib{16, 16, 8, 256}});
    cases.push_back({"depth from the directory", Dib{16, 16, 8, 0, 40, -1, -1, 8, 0}});
    cases.push_back({"2-bit", Dib{16, 16, 2}});
    cases.push_back({"16-bit", Dib{16, 16, 16}});
    cases.push_back({"8-bit, 300 colours", Dib{16, 16, 8, 300}});
    cases.push_back({"300 x 20 by its header", Dib{300, 20, 8, 0, 40, 0, 20}});
    cases.push_back({"directory smaller than the bitmap", Dib{32, 32, 8, 0, 40, 16, 16}});
    for (const auto& [what, dib] : cases) {
        const Bytes file = dibIcon(dib);
        std::function<void(QImage&)> sound;
        if (dib.bits == 24) sound = maskWhite(file, dib.headerSize);
        expectAsQt(what, file, sound);
    }
}

TEST(IconDecoder, ThirtyTwoBitAlphaOfEveryValue) {
    // Every colour value at every alpha: premultiplied storage and back, then white.
    Bytes file = dibIcon(Dib{256, 256, 32});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = &file[22 + 40 + (static_cast<std::size_t>(255 - y) * 256 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7), p[1] = static_cast<std::uint8_t>(255 - x);
            p[2] = static_cast<std::uint8_t>(x), p[3] = static_cast<std::uint8_t>(y);
        }
    EXPECT_TRUE(expectAsQt("32-bit, every value and alpha", file));
}

// Where Qt's reader was wrong: the sound results.
TEST(IconDecoder, FaultsOfQtsReaderAreNotKept) {
    // A V5 header (124 bytes): the pixels follow it; Qt read the header's tail as pixels.
    // Its result is the same image with a 40-byte header.
    for (int bits : {8, 24, 32}) {
        const Bytes v5 = dibIcon(Dib{19, 7, bits, 0, 124, -1, -1, -1, -1, 5});
        const Bytes plain = withPlainHeader(v5, 0);
        ASSERT_EQ(plain, dibIcon(Dib{19, 7, bits, 0, 40, -1, -1, -1, -1, 5}));
        files::MemorySource a(v5), b(plain);
        EXPECT_EQ(files::readIcon(a), files::readIcon(b)) << bits << " bits";
        expectAsQt(std::to_string(bits) + "-bit, 40-byte header", plain,
                   bits == 24 ? maskWhite(plain, 40) : std::function<void(QImage&)>{});
    }
    // A 1-bit image listing one colour: 0 is that colour, 1 is past the table (white);
    // listing three, both bits index the table. Masked pixels are white.
    for (std::uint32_t used : {1u, 3u}) {
        Bytes file = dibIcon(Dib{9, 2, 1, used});
        const std::size_t table = 22 + 40;
        const std::size_t pixels = table + used * 4;
        const std::uint8_t colours[3][4] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {1, 2, 3, 0}};
        for (std::uint32_t i = 0; i < used; ++i) std::copy_n(colours[i], 4, &file[table + i * 4]);
        // Bottom row (stored first): 1 0 1 0 ..., top row: all 0; mask: top left only.
        for (int i = 0; i < 4; ++i) file[pixels + i] = i == 0 ? 0xAA : i == 1 ? 0x80 : 0;
        for (int i = 0; i < 4; ++i) file[pixels + 4 + i] = 0;
        for (int i = 0; i < 8; ++i) file[pixels + 8 + i] = i == 4 ? 0x80 : 0;
        files::MemorySource source(file);
        const Picture p = files::readIcon(source);
        const Colour one = used == 1 ? kWhite : rgb(60, 50, 40);
        EXPECT_EQ(p.pixel(0, 0), kWhite) << used << ": masked";
        EXPECT_EQ(p.pixel(1, 0), rgb(30, 20, 10)) << used;
        EXPECT_EQ(p.pixel(0, 1), one) << used;
        EXPECT_EQ(p.pixel(1, 1), rgb(30, 20, 10)) << used;
        EXPECT_EQ(p.pixel(8, 1), one) << used;
    }
}

// ---- Generated PNG entries ---------------------------------------------------------------

struct Png {
    int width, height;
    int colourType;
    int bitDepth;
    bool interlaced = false;
    bool trns = false;      // a transparent colour (grey, colour) or a part alpha table
    int paletteSize = 256;  // colours listed (palette images)
    unsigned seed = 1;
    // The tRNS colour written as an alpha channel instead (0 for that colour).
    bool keyAsAlpha = false;
    double gamma = 0;  // a gAMA chunk where not 0
    // Sample s of pixel (x, y); random where not given.
    std::function<unsigned(int x, int y, int s)> sample = {};
};

extern "C" void writeToBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}
extern "C" void noFlush(png_structp) {}

// What the test's PNG writer writes.
struct PngLayout {
    int width, height, bitDepth, colourType;
    bool interlaced;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;  // tRNS of a palette image
    png_color_16 key;              // tRNS of other images
    bool trns;
    double gamma;             // a gAMA chunk where not 0
    std::vector<Bytes> rows;  // as stored
};

bool writePng(const PngLayout& l, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeToBytes, noFlush);
    png_set_check_for_invalid_index(png, 0);  // indices past the palette are written
    png_set_IHDR(png, info, static_cast<png_uint_32>(l.width), static_cast<png_uint_32>(l.height),
                 l.bitDepth, l.colourType, l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (l.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, l.palette.data(), static_cast<int>(l.palette.size()));
        if (l.trns && !l.alphas.empty())
            png_set_tRNS(png, info, l.alphas.data(), static_cast<int>(l.alphas.size()), nullptr);
    } else if (l.trns) {
        png_set_tRNS(png, info, nullptr, 0, &l.key);
    }
    if (l.gamma != 0) png_set_gAMA(png, info, l.gamma);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes& row : l.rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes pngBytes(const Png& p) {
    std::mt19937 random(p.seed);
    const int channels = p.colourType == PNG_COLOR_TYPE_RGB         ? 3
                         : p.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : p.colourType == PNG_COLOR_TYPE_GA        ? 2
                                                                    : 1;
    const unsigned max = (1u << p.bitDepth) - 1;
    std::vector<std::vector<unsigned>> samples(static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int s = 0; s < channels; ++s)
                samples[y].push_back(p.sample ? p.sample(x, y, s) & max : random() & max);
    // A transparent colour that occurs: the first pixel's, repeated over a tenth.
    png_color_16 key{};
    if (p.trns && channels < 2)
        key.gray = static_cast<png_uint_16>(samples[0][0]);
    else if (p.trns && channels == 3)
        key.red = static_cast<png_uint_16>(samples[0][0]),
        key.green = static_cast<png_uint_16>(samples[0][1]),
        key.blue = static_cast<png_uint_16>(samples[0][2]);
    if (p.trns && p.colourType != PNG_COLOR_TYPE_PALETTE)
        for (int y = 0; y < p.height; ++y)
            for (int x = y % 10; x < p.width; x += 10)
                for (int s = 0; s < channels; ++s) samples[y][x * channels + s] = samples[0][s];

    const bool keyAsAlpha = p.keyAsAlpha && p.trns;
    const int colourType = keyAsAlpha ? p.colourType | PNG_COLOR_MASK_ALPHA : p.colourType;
    const bool trns = p.trns && !keyAsAlpha;
    if (keyAsAlpha)
        for (int y = 0; y < p.height; ++y) {
            std::vector<unsigned> withAlpha;
            for (int x = 0; x < p.width; ++x) {
                bool isKey = true;
                for (int s = 0; s < channels; ++s) {
                    withAlpha.push_back(samples[y][x * channels + s]);
                    isKey = isKey && samples[y][x * channels + s] == samples[0][s];
                }
                withAlpha.push_back(isKey ? 0 : max);
            }
            samples[y] = withAlpha;
        }

    PngLayout layout{p.width, p.height, p.bitDepth, colourType, p.interlaced, {}, {},
                     key,     trns,     p.gamma,    {}};
    layout.palette.resize(static_cast<std::size_t>(p.paletteSize));
    layout.alphas.resize(static_cast<std::size_t>(p.paletteSize) * 2 / 3);
    for (png_color& c : layout.palette)
        c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()),
             static_cast<png_byte>(random())};
    for (png_byte& a : layout.alphas) a = static_cast<png_byte>(random());
    // The rows as stored: samples packed big-endian, high bits first.
    const std::size_t rowBytes = (samples[0].size() * static_cast<std::size_t>(p.bitDepth) + 7) / 8;
    for (int y = 0; y < p.height; ++y) {
        Bytes row(rowBytes, 0);
        for (std::size_t i = 0; i < samples[y].size(); ++i) {
            const unsigned v = samples[y][i];
            if (p.bitDepth == 16) {
                row[i * 2] = static_cast<png_byte>(v >> 8);
                row[i * 2 + 1] = static_cast<png_byte>(v);
            } else {
                const std::size_t bit = i * static_cast<std::size_t>(p.bitDepth);
                row[bit / 8] |= static_cast<png_byte>(v << (8 - p.bitDepth - bit % 8));
            }
        }
        layout.rows.push_back(row);
    }
    Bytes out;
    if (!writePng(layout, out)) ADD_FAILURE() << "the test's PNG could not be written";
    return out;
}

// An icon of one PNG entry.
Bytes pngIcon(const Bytes& png, int width = 16, int height = 16) {
    Bytes file = {0, 0, 1, 0, 1, 0};
    put8(file, static_cast<unsigned>(width >= 256 ? 0 : width));
    put8(file, static_cast<unsigned>(height >= 256 ? 0 : height));
    put8(file, 0);
    put8(file, 0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<std::uint32_t>(png.size()));
    put32(file, 22);
    file.insert(file.end(), png.begin(), png.end());
    return file;
}

Bytes pngIcon(const Png& p) {
    return pngIcon(pngBytes(p), p.width, p.height);
}

std::string describe(const Png& p) {
    return "PNG type " + std::to_string(p.colourType) + ", " + std::to_string(p.bitDepth) +
           " bits, " + std::to_string(p.width) + " x " + std::to_string(p.height) +
           (p.interlaced ? ", interlaced" : "") + (p.trns ? ", tRNS" : "") +
           (p.colourType == PNG_COLOR_TYPE_PALETTE
                ? ", " + std::to_string(p.paletteSize) + " colours"
                : "");
}

// A PNG's chunks: each as its length, type, data and CRC, for damaging them one by one.
struct Chunk {
    std::size_t at;  // the length field
    std::uint32_t length;
    std::string type;
};
std::vector<Chunk> chunks(const Bytes& png) {
    std::vector<Chunk> list;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = be32(&png[at]);
        list.push_back({at, length, std::string(png.begin() + at + 4, png.begin() + at + 8)});
        at += 12 + length;
    }
    return list;
}

TEST(IconDecoder, PngsOfEveryKindReadAsQtReadsThem) {
    struct Kind {
        int colourType;
        std::vector<int> depths;
    };
    const Kind kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                          {PNG_COLOR_TYPE_RGB, {8, 16}},
                          {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                          {PNG_COLOR_TYPE_GA, {8, 16}},
                          {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 5}, {33, 17}, {256, 256}, {300, 9}};
    unsigned seed = 1;
    for (const Kind& k : kinds)
        for (int depth : k.depths)
            for (const auto& [w, h] : sizes)
                for (bool interlaced : {false, true})
                    for (bool trns : {false, true}) {
                        if (trns && (k.colourType & PNG_COLOR_MASK_ALPHA) != 0) continue;
                        Png p{w, h, k.colourType, depth, interlaced, trns};
                        p.seed = seed++;
                        // Palettes that list fewer colours than the indices reach.
                        if (k.colourType == PNG_COLOR_TYPE_PALETTE)
                            p.paletteSize = std::max(1, (1 << depth) - (w % 3) * 2 - 1);
                        // Qt's reader garbles a 16-bit colour image with a tRNS colour:
                        // the same pixels with that colour as alpha 0 are the oracle.
                        Png oracle = p;
                        oracle.keyAsAlpha = k.colourType == PNG_COLOR_TYPE_RGB && depth == 16;
                        const Bytes oracleFile = pngIcon(oracle);
                        expectAsQt(describe(p), pngIcon(p), {}, &oracleFile);
                    }
    // A gamma chunk changes nothing: Qt's reader applied no gamma.
    for (double gamma : {1.0, 0.2, 0.45455}) {
        Png rgb{20, 10, PNG_COLOR_TYPE_RGB, 8};
        rgb.gamma = gamma;
        expectAsQt("gamma " + std::to_string(gamma), pngIcon(rgb));
        Png rgba{20, 10, PNG_COLOR_TYPE_RGB_ALPHA, 16};
        rgba.gamma = gamma;
        expectAsQt("16-bit, gamma " + std::to_string(gamma), pngIcon(rgba));
    }
}

TEST(IconDecoder, SixteenBitSamplesOfEveryValue) {
    auto every = [](int x, int y, int) { return static_cast<unsigned>(y * 256 + x); };
    Png grey{256, 256, PNG_COLOR_TYPE_GRAY, 16};
    grey.sample = every;
    expectAsQt("16-bit grey, every value", pngIcon(grey));
    grey.trns = true;
    expectAsQt("16-bit grey with tRNS, every value", pngIcon(grey));
    // Colour and alpha: each channel takes every value, beside every other alpha.
    Png rgba{256, 256, PNG_COLOR_TYPE_RGB_ALPHA, 16};
    rgba.sample = [](int x, int y, int s) {
        const unsigned v = static_cast<unsigned>(y * 256 + x);
        return s == 3 ? (v * 40503u) & 0xFFFF : s == 0 ? v : (v * (2 * s + 1) * 7919u) & 0xFFFF;
    };
    expectAsQt("16-bit RGBA, every value", pngIcon(rgba));
    rgba.sample = [](int x, int y, int s) {
        const unsigned v = static_cast<unsigned>(y * 256 + x);
        return s == 3 ? v : (v * (2 * s + 3) * 7919u) & 0xFFFF;
    };
    expectAsQt("16-bit RGBA, every alpha", pngIcon(rgba));
    Png ga{256, 256, PNG_COLOR_TYPE_GA, 16};
    ga.sample = [](int x, int y, int s) {
        const unsigned v = static_cast<unsigned>(y * 256 + x);
        return s == 1 ? (v * 40503u) & 0xFFFF : v;
    };
    expectAsQt("16-bit grey and alpha, every value", pngIcon(ga));
}

TEST(IconDecoder, DamagedPngsAreRefusedWhereQtRefusesThem) {
    Png p{40, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, true};
    const Bytes png = pngBytes(p);
    const std::vector<Chunk> list = chunks(png);
    ASSERT_GE(list.size(), 3u);
    const Chunk& idat = list[list.size() - 2];
    const Chunk& iend = list.back();
    ASSERT_EQ(idat.type, "IDAT");
    ASSERT_EQ(iend.type, "IEND");
    struct Case {
        std::string what;
        Bytes png;
    };
    std::vector<Case> cases;
    auto cut = [&](std::size_t size) { return Bytes(png.begin(), png.begin() + size); };
    cases.push_back({"no final CRC", cut(png.size() - 4)});
    cases.push_back({"final CRC cut short", cut(png.size() - 2)});
    cases.push_back({"no IEND", cut(iend.at)});
    cases.push_back({"image data cut short", cut(idat.at + 8 + idat.length / 2)});
    cases.push_back({"image data without its CRC", cut(idat.at + 8 + idat.length)});
    Bytes badCrc = png;
    badCrc[idat.at + 8 + idat.length] ^= 1;
    cases.push_back({"image data CRC wrong", badCrc});
    Bytes badEndCrc = png;
    badEndCrc.back() ^= 1;
    cases.push_back({"IEND CRC wrong", badEndCrc});
    Bytes trailing = png;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
    cases.push_back({"bytes after IEND", trailing});
    Bytes badData = png;
    badData[idat.at + 8 + 2] ^= 0x55;
    cases.push_back({"damaged deflate stream", badData});
    // Single bytes changed all over the file.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        Bytes b = png;
        const std::size_t at = 8 + random() % (png.size() - 8);
        b[at] = static_cast<std::uint8_t>(random());
        cases.push_back({"byte " + std::to_string(at) + " changed", b});
    }
    int read = 0, refused = 0;
    for (const Case& c : cases) {
        const Bytes file = pngIcon(c.png, p.width, p.height);
        // Changes the directory checks refuse (a chunk length beyond the image, the size)
        // never reach the decoder.
        files::MemorySource source(file);
        try {
            files::readIcon(source);
        } catch (const files::IconError& e) {
            if (std::string(e.what()).find("cannot be decoded") == std::string::npos) continue;
        } catch (const PictureTooLarge&) {
            continue;
        }
        (expectAsQt(c.what, file) ? read : refused)++;
    }
    // Both outcomes occur: the comparison covers reading and refusing.
    EXPECT_GE(read, 3);
    EXPECT_GE(refused, 10);
}

// ---- The shared corpus -------------------------------------------------------------------

TEST(IconDecoder, CorpusIconsReadAsQtReadsThem) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    int compared = 0;
    for (const auto& item : fs::directory_iterator(*corpus / "ico")) {
        const Bytes file = readBytes(item.path());
        const std::string name = item.path().filename().string();
        files::MemorySource source(file);
        try {
            files::readIcon(source);
        } catch (const files::IconError& e) {
            // Refused by the directory checks, before any image is decoded.
            if (std::string(e.what()).find("cannot be decoded") == std::string::npos) continue;
        } catch (const PictureTooLarge&) {
            continue;
        }
        const int index = chosenImage(file);
        const std::uint8_t* e = &file[6 + 16 * static_cast<std::size_t>(index)];
        const std::uint8_t* image = &file[files::le32(e + 12)];
        const bool bitmap = image[0] != 0x89;
        const std::uint32_t headerSize = files::le32(image);
        const int bits = files::le16(image + 14);
        if (bitmap && headerSize != 40) {
            // Qt read the header's tail as pixels: the same image with a 40-byte header.
            const Bytes plain = withPlainHeader(file, index);
            files::MemorySource a(file), b(plain);
            EXPECT_EQ(files::readIcon(a), files::readIcon(b)) << name;
            expectAsQt(name + " with a 40-byte header", plain,
                       bits == 24 ? maskWhite(plain, 40) : std::function<void(QImage&)>{});
            ++compared;
            continue;
        }
        std::function<void(QImage&)> sound;
        if (bitmap && bits == 24) {
            sound = [&](QImage& qt) {
                qt.convertTo(QImage::Format_ARGB32);
                const int w = qt.width(), h = qt.height();
                const std::size_t maskAt =
                    40 + (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4 * h;
                const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if ((image[maskAt + (h - 1 - y) * maskStride + x / 8] >> (7 - x % 8)) & 1)
                            qt.setPixel(x, y, 0);
            };
        }
        expectAsQt(name, file, sound);
        ++compared;
    }
    EXPECT_GE(compared, 15);
}

}  // namespace
}  // namespace pindle

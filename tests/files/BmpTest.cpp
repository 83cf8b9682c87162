// The BMP reader and writer on files built field by field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

using namespace filetest;

Picture decode(const Bytes& bytes, const files::ReadLimits& limits = {}) {
    files::MemorySource source(bytes);
    return files::readBmp(source, limits);
}

// Palette entries (blue, green, red, reserved) for colours 0x00RRGGBB.
Bytes palette(const std::vector<std::uint32_t>& colours, int entryBytes = 4) {
    Bytes out;
    for (std::uint32_t c : colours) {
        put8(out, c);
        put8(out, c >> 8);
        put8(out, c >> 16);
        if (entryBytes == 4) put8(out, 0);
    }
    return out;
}

Colour fromRgb24(std::uint32_t c) {
    return rgb(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
               static_cast<int>(c & 0xFF));
}

TEST(BmpReader, PalettedDepthsBottomUpTopDownAndOs2) {
    struct Case {
        int bits;
        std::uint32_t headerSize;
        bool topDown;
    };
    const Case cases[] = {{1, 40, false}, {2, 40, false}, {4, 40, true}, {8, 40, false},
                          {8, 12, false}, {4, 124, true}, {8, 64, false}};
    for (const Case& c : cases) {
        const int colours = 1 << c.bits;
        std::vector<std::uint32_t> table;
        for (int i = 0; i < colours; ++i)
            table.push_back(0x102030u * static_cast<unsigned>(i + 1) ^ 0x5A00A5);
        std::vector<std::vector<std::uint32_t>> rows;
        const int w = 13;
        const int h = 3;
        for (int y = 0; y < h; ++y) {
            rows.emplace_back();
            for (int x = 0; x < w; ++x)
                rows.back().push_back(static_cast<std::uint32_t>((x + 5 * y) % colours));
        }
        std::vector<std::vector<std::uint32_t>> stored = rows;
        if (c.topDown) std::reverse(stored.begin(), stored.end());
        BmpLayout layout;
        layout.headerSize = c.headerSize;
        layout.width = w;
        layout.height = c.topDown ? -h : h;
        layout.bits = static_cast<std::uint16_t>(c.bits);
        layout.palette = palette(table, c.headerSize == 12 ? 3 : 4);
        layout.pixels = packRows(stored, c.bits);
        const Picture p = decode(bmpFile(layout));
        ASSERT_EQ(p.width(), w);
        ASSERT_EQ(p.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(p.pixel(x, y), fromRgb24(table[rows[y][x]]))
                    << c.bits << " bits, header " << c.headerSize << " at " << x << "," << y;
    }
}

TEST(BmpReader, IndexPastTheColourTableIsBlack) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 1;
    layout.bits = 8;
    layout.coloursUsed = 2;
    layout.palette = palette({0xFF0000, 0x00FF00});
    layout.pixels = packRows({{0, 1, 200}}, 8);
    const Picture p = decode(bmpFile(layout));
    EXPECT_EQ(p.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(p.pixel(1, 0), rgb(0, 255, 0));
    EXPECT_EQ(p.pixel(2, 0), kBlack);
}

// Channel values are scaled exactly to 0..255 (31 of 5 bits is 255, not 248), whatever
// the masks; BI_RGB ignores masks a header carries.
TEST(BmpReader, BitFieldsScaleExactly) {
    struct Case {
        const char* what;
        std::uint16_t bits;
        std::uint32_t compression;
        std::uint32_t headerSize;
        std::vector<std::uint32_t> masks;
        std::uint32_t pixel;
        Colour expected;
    };
    const Case cases[] = {
        {"555 default white", 16, 0, 40, {}, 0x7FFF, rgb(255, 255, 255)},
        {"555 default 16,1,31", 16, 0, 40, {}, (16u << 10) | (1u << 5) | 31u, rgb(132, 8, 255)},
        {"555 top bit ignored", 16, 0, 40, {}, 0x8000 | 0x001F, rgb(0, 0, 255)},
        {"565 green 32", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, 32u << 5, rgb(0, 130, 0)},
        {"565 in a V4 header", 16, 3, 108, {0xF800, 0x07E0, 0x001F}, 0xFFFF, rgb(255, 255, 255)},
        {"1010102 red 512",
         32,
         3,
         40,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         512u << 20,
         rgb(128, 0, 0)},
        {"32 default", 32, 0, 40, {}, 0x00123456, rgb(0x12, 0x34, 0x56)},
        {"32 BI_RGB ignores header masks",
         32,
         0,
         124,
         {0xFF, 0xFF00, 0xFF0000},
         0x00123456,
         rgb(0x12, 0x34, 0x56)},
        {"alpha bit fields",
         32,
         6,
         40,
         {0xFF00, 0xFF0000, 0xFF000000, 0xFF},
         0x11223344,
         rgb(0x33, 0x22, 0x11)},
    };
    for (const Case& c : cases) {
        BmpLayout layout;
        layout.headerSize = c.headerSize;
        layout.width = 1;
        layout.height = 1;
        layout.bits = c.bits;
        layout.compression = c.compression;
        layout.masks = c.masks;
        layout.pixels = packRows({{c.pixel}}, c.bits);
        EXPECT_EQ(decode(bmpFile(layout)).pixel(0, 0), c.expected) << c.what;
    }
}

TEST(BmpReader, RunLengthWithDeltaEndOfLineAndOverflow) {
    const std::vector<std::uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // RLE8, 5 x 3, rows from the bottom: a run and a literal, end of line; a delta right 2
    // and up 1 into the top row, a run that passes the right edge; end of picture.
    BmpLayout rle8;
    rle8.width = 5;
    rle8.height = 3;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = palette(table);
    rle8.pixels = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 1, 9, 3, 0, 1};
    const Picture p = decode(bmpFile(rle8));
    const Colour W = kWhite, R = rgb(255, 0, 0), G = rgb(0, 255, 0), B = rgb(0, 0, 255);
    const Colour expected[3][5] = {{W, W, B, B, B}, {W, W, W, W, W}, {R, R, G, B, R}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(p.pixel(x, y), expected[y][x]) << x << "," << y;

    // RLE4: nibble runs alternate; a literal of 3 nibbles is padded to a 16-bit boundary.
    BmpLayout rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.width = 6;
    rle4.height = 1;
    rle4.pixels = {3, 0x12, 0, 3, 0x31, 0x20, 0, 1};
    const Picture q = decode(bmpFile(rle4));
    const Colour row[6] = {R, G, R, B, R, G};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(q.pixel(x, 0), row[x]) << x;
}

// Rows far wider than the reader's pieces and reads: 1, 4, 8 and 24 bits, the last with rows
// of more than 4 MB each, and widths that end inside a byte and inside a piece.
TEST(BmpReader, WideRowsReadWhole) {
    struct Case {
        int bits, width;
    };
    for (Case c : {Case{1, 100003}, Case{4, 70001}, Case{8, 65539}, Case{24, 1500001}}) {
        const int h = 2;
        auto index = [&](int x, int y) {
            return static_cast<std::uint32_t>((x * 7 + y * 3 + x / 1000) %
                                              (1 << std::min(c.bits, 8)));
        };
        std::vector<std::vector<std::uint32_t>> rows(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x)
                rows[y].push_back(c.bits == 24 ? index(x, y) * 0x010203u + 0x203040u : index(x, y));
        std::vector<std::uint32_t> table;
        for (int i = 0; i < (c.bits < 24 ? 1 << c.bits : 0); ++i)
            table.push_back(0x0F1E2Du * static_cast<unsigned>(i) ^ 0x808080u);
        BmpLayout layout;
        layout.width = c.width;
        layout.height = h;
        layout.bits = static_cast<std::uint16_t>(c.bits);
        layout.palette = palette(table);
        layout.pixels = packRows(rows, c.bits);
        const Picture p = decode(bmpFile(layout));
        ASSERT_EQ(p.width(), c.width);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t v = rows[y][x];
                ASSERT_EQ(p.pixel(x, y), fromRgb24(c.bits == 24 ? v : table[v]))
                    << c.bits << " bits at " << x << "," << y;
            }
    }
}

// Run-length rows wider than the reader's pieces: runs, literals and deltas that cross piece
// borders, skipped pixels white, a delta up that leaves a row half done.
TEST(BmpReader, WideRunLengthRows) {
    const std::vector<std::uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const int w = 100000, h = 3;
    std::vector<Colour> expected(static_cast<std::size_t>(w) * h, kWhite);
    Bytes data;
    int x = 0, fileRow = 0;
    auto run = [&](int count, int colour) {
        data.insert(data.end(),
                    {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(colour)});
        for (int i = 0; i < count; ++i, ++x)
            if (x < w)
                expected[static_cast<std::size_t>(h - 1 - fileRow) * w + x] =
                    fromRgb24(table[colour]);
    };
    auto literal = [&](std::initializer_list<int> colours) {
        data.insert(data.end(), {0, static_cast<std::uint8_t>(colours.size())});
        for (int colour : colours) {
            data.push_back(static_cast<std::uint8_t>(colour));
            if (x < w)
                expected[static_cast<std::size_t>(h - 1 - fileRow) * w + x] =
                    fromRgb24(table[colour]);
            ++x;
        }
        if (colours.size() % 2) data.push_back(0);
    };
    auto delta = [&](int dx, int dy) {
        data.insert(data.end(),
                    {0, 2, static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy)});
        x += dx;
        fileRow += dy;
    };
    auto endOfLine = [&] {
        data.insert(data.end(), {0, 0});
        x = 0;
        ++fileRow;
    };
    // Bottom row: runs over the first piece border, a skip over the second, a literal.
    for (int i = 0; x < 33000; ++i) run(250, i % 4);
    while (x < 65000) delta(255, 0);
    for (int i = 0; x < 66000; ++i) run(200, (i + 1) % 4);
    literal({1, 2, 3});
    endOfLine();
    // Middle row: a lone literal far right, then up into the top row without an end of line.
    while (x < 99990) delta(std::min(255, 99990 - x), 0);
    literal({3, 2, 1, 0, 3});
    delta(0, 1);
    // Top row: from x on to past the right edge, which is cut.
    for (int i = 0; i < 5; ++i) run(255, i % 4);
    data.insert(data.end(), {0, 1});
    BmpLayout layout;
    layout.width = w;
    layout.height = h;
    layout.bits = 8;
    layout.compression = 1;
    layout.palette = palette(table);
    layout.pixels = data;
    const Picture p = decode(bmpFile(layout));
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px)
            ASSERT_EQ(p.pixel(px, y), expected[static_cast<std::size_t>(y) * w + px])
                << px << "," << y;
}

TEST(BmpReader, DamagedFilesGiveAReason) {
    BmpLayout good;
    good.width = 4;
    good.height = 2;
    good.bits = 24;
    good.pixels = Bytes(24, 0x80);
    auto with = [&](auto change) {
        BmpLayout s = good;
        change(s);
        return bmpFile(s);
    };
    Bytes shortRows = bmpFile(good);
    shortRows.resize(shortRows.size() - 13);
    Bytes cutHeader = bmpFile(good);
    cutHeader.resize(30);
    Bytes notBmp = bmpFile(good);
    notBmp[0] = 'X';
    Bytes farPixels = bmpFile(good);
    farPixels[10] = 0xA0;  // pixels at 4000, past the end
    farPixels[11] = 0x0F;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "The file is empty"},
        {"signature", notBmp, "Not a BMP file"},
        {"cut in the header", cutHeader, "truncated"},
        {"cut in the pixels", shortRows, "truncated"},
        {"header size 66", with([](BmpLayout& s) { s.headerSize = 66; }), "header size 66"},
        {"planes", with([](BmpLayout& s) { s.planes = 3; }), "planes"},
        {"bits", with([](BmpLayout& s) { s.bits = 7; }), "7 bits per pixel"},
        {"negative width", with([](BmpLayout& s) { s.width = -4; }), "width is -4"},
        {"zero width", with([](BmpLayout& s) { s.width = 0; }), "width is 0"},
        {"zero height", with([](BmpLayout& s) { s.height = 0; }), "height is 0"},
        {"height INT32_MIN", with([](BmpLayout& s) { s.height = INT32_MIN; }), "height"},
        {"pixels inside the header", with([](BmpLayout& s) { s.offBits = 20; }),
         "inside the header"},
        {"pixels past the end", farPixels, "truncated"},
        {"colour table beyond the file", with([](BmpLayout& s) {
             s.bits = 8;
             s.coloursUsed = 0xFF000006u;
         }),
         "colour table"},
        {"RLE8 with 24 bits", with([](BmpLayout& s) { s.compression = 1; }), "RLE8"},
        {"RLE top-down", with([](BmpLayout& s) {
             s.bits = 8;
             s.compression = 1;
             s.height = -2;
         }),
         "top-down"},
        {"overlapping masks", with([](BmpLayout& s) {
             s.bits = 16;
             s.compression = 3;
             s.masks = {0xF800, 0x0FE0, 0x001F};
         }),
         "overlap"},
        {"embedded PNG", with([](BmpLayout& s) { s.compression = 5; }), "PNG"},
        {"RLE without its end", with([](BmpLayout& s) {
             s.bits = 8;
             s.compression = 1;
             s.palette = Bytes(1024, 0);
             s.pixels = {2, 1, 0, 0};  // one row of two, then the data ends
         }),
         "truncated"},
    };
    for (const Case& c : cases) {
        try {
            decode(c.bytes);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const files::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// Size claims are checked before anything is allocated or read: a 118-byte file claiming
// 60000 x 60000 (10.8 GB) is refused at once, and a file at the limit gets as far as
// finding its pixels missing.
TEST(BmpReader, SizeClaimsAreRefusedBeforeAllocation) {
    auto claim = [](std::int32_t w, std::int32_t h, std::uint32_t compression = 0) {
        BmpLayout s;
        s.width = w;
        s.height = h;
        s.bits = compression == 2 ? 4 : 24;
        s.compression = compression;
        if (compression == 2) s.palette = Bytes(64, 0);
        s.pixels = Bytes(64, 0);
        return bmpFile(s);
    };
    const auto start = std::chrono::steady_clock::now();
    struct Case {
        std::int32_t w, h;
    };
    for (const Case c : {Case{60000, 60000}, Case{46341, 46341}, Case{65536, 65536},
                         Case{16384, 16385}, Case{1, 0x7FFFFFFF}}) {
        try {
            decode(claim(c.w, c.h));
            ADD_FAILURE() << c.w << " x " << c.h;
        } catch (const PictureTooLarge& e) {
            EXPECT_EQ(e.width(), c.w);
            EXPECT_EQ(e.height(), c.h);
        }
    }
    // 16384 x 16384 is exactly the limit: accepted, then refused as truncated.
    EXPECT_THROW(decode(claim(16384, 16384)), files::FileError);
    // 2554 x 18803 run-length data in 64 bytes: ends before the picture does.
    EXPECT_THROW(decode(claim(2554, 18803, 2)), files::FileError);
    // A lower limit (an open dialog's preview) is honoured the same way.
    files::ReadLimits preview;
    preview.maxPixels = 100;
    EXPECT_THROW(decode(claim(11, 10), preview), PictureTooLarge);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(BmpWriter, RoundTripAndHeader) {
    const Picture picture = patternPicture(7, 5);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    files::writeBmp(picture, file);
    std::fflush(file);
    const long size = std::ftell(file);
    Bytes bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);

    const std::size_t stride = 24;  // 7 x 3 = 21, padded to 24
    ASSERT_EQ(bytes.size(), 54 + stride * 5);
    auto u32 = [&](std::size_t at) { return files::le32(&bytes[at]); };
    auto u16 = [&](std::size_t at) { return files::le16(&bytes[at]); };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(10), 54u);  // pixels right after the two headers
    EXPECT_EQ(u32(14), 40u);  // info header size
    EXPECT_EQ(u32(18), 7u);
    EXPECT_EQ(u32(22), 5u);  // positive: bottom-up
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 24u);
    EXPECT_EQ(u32(30), 0u);  // uncompressed
    EXPECT_EQ(u32(34), stride * 5);
    // The first stored row is the picture's bottom row, blue first.
    const Colour bottomLeft = picture.pixel(0, 4);
    EXPECT_EQ(bytes[54], blueOf(bottomLeft));
    EXPECT_EQ(bytes[55], greenOf(bottomLeft));
    EXPECT_EQ(bytes[56], redOf(bottomLeft));
    EXPECT_EQ(decode(bytes), picture);
}

// Rows wider than the writer's pieces, with and without padding, come back whole.
TEST(BmpWriter, WideRowsRoundTrip) {
    for (int width : {9001, 12288}) {
        const Picture picture = patternPicture(width, 3);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        files::writeBmp(picture, file);
        std::fflush(file);
        Bytes bytes(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        EXPECT_EQ(bytes.size(), 54 + (width * 3u + 3) / 4 * 4 * 3) << width;
        EXPECT_TRUE(decode(bytes) == picture) << width;
    }
}

}  // namespace
}  // namespace pindle

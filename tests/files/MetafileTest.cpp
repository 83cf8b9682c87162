// Windows metafiles: drawn on white at their own size at 96 pixels per inch; damage is
// reported, never drawn past.
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/Readers.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

using namespace filetest;

using Reader = Picture (*)(files::ByteSource&, const files::ReadLimits&);

Picture decode(Reader reader, const Bytes& bytes) {
    files::MemorySource source(bytes);
    return reader(source, {});
}

struct Kind {
    const char* name;
    Reader reader;
    Bytes (*make)(int, int, int, int, int, int);
};
const Kind kKinds[] = {{"WMF", files::readWmf, wmfFile}, {"EMF", files::readEmf, emfFile}};

TEST(Metafile, DrawnOnWhiteAtItsOwnSize) {
    for (const Kind& kind : kKinds) {
        // 192 x 96 pixels at 96 per inch: 2 x 1 inches; a black box over [48, 144) x [24, 72).
        const Picture p = decode(kind.reader, kind.make(192, 96, 48, 24, 144, 72));
        ASSERT_EQ(p.width(), 192) << kind.name;
        ASSERT_EQ(p.height(), 96) << kind.name;
        // Well inside and well outside the box; its edges are the renderer's business.
        for (const auto& [x, y] : {std::pair{50, 26}, std::pair{96, 48}, std::pair{141, 69}})
            EXPECT_EQ(p.pixel(x, y), kBlack) << kind.name << " " << x << "," << y;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{191, 95}, std::pair{45, 48},
                                   std::pair{147, 48}, std::pair{96, 21}, std::pair{96, 75}})
            EXPECT_EQ(p.pixel(x, y), kWhite) << kind.name << " " << x << "," << y;
    }
}

TEST(Metafile, DamagedFilesGiveAReason) {
    for (const Kind& kind : kKinds) {
        const Bytes good = kind.make(96, 48, 10, 10, 40, 30);
        const std::size_t headerEnd = std::string(kind.name) == "WMF" ? 22 + 18 : 88;
        const std::vector<std::pair<const char*, Bytes>> cases = {
            {"empty", {}},
            {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 't', 'a', 'f', 'i', 'l', 'e'}},
            {"cut at 17", Bytes(good.begin(), good.begin() + 17)},
            {"cut at 21", Bytes(good.begin(), good.begin() + 21)},
            {"cut in the header",
             Bytes(good.begin(), good.begin() + static_cast<long>(headerEnd) - 4)},
            {"cut in a record",
             Bytes(good.begin(), good.begin() + static_cast<long>(headerEnd) + 9)},
            {"cut before the end record", Bytes(good.begin(), good.end() - 6)},
        };
        for (const auto& [what, bytes] : cases) {
            try {
                decode(kind.reader, bytes);
                ADD_FAILURE() << kind.name << " " << what << ": read without an error";
            } catch (const files::FileError& e) {
                EXPECT_NE(std::string(e.what()), "") << kind.name << " " << what;
            }
        }
    }
}

TEST(Metafile, GiantSizeClaimsAreRefused) {
    // WMF: a placeable box of 30000 units at 1 unit per inch.
    Bytes wmf = wmfFile(96, 48, 10, 10, 40, 30);
    wmf[10] = 30000 & 0xFF, wmf[11] = 30000 >> 8;  // right
    wmf[12] = 30000 & 0xFF, wmf[13] = 30000 >> 8;  // bottom
    wmf[14] = 1, wmf[15] = 0;                      // units per inch
    EXPECT_THROW(decode(files::readWmf, wmf), PictureTooLarge);
    // EMF: a frame of 600 m square.
    Bytes emf = emfFile(96, 48, 10, 10, 40, 30);
    for (std::size_t at : {32u, 36u}) {
        const std::uint32_t hundredthsOfMm = 60000000;
        for (int i = 0; i < 4; ++i)
            emf[at + i] = static_cast<std::uint8_t>(hundredthsOfMm >> (8 * i));
    }
    EXPECT_THROW(decode(files::readEmf, emf), PictureTooLarge);
}

// Text: the file names a face no machine has; it is drawn with one the machine has, and no
// font of the metafile library is needed for it (nor for a file without text).
TEST(Metafile, TextIsDrawnWithTheMachinesFonts) {
    const Picture p = decode(files::readWmf, wmfTextFile());
    int dark = 0;
    int darkOutside = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Colour c = p.pixel(x, y);
            if ((c & 0xFF) >= 128) continue;
            ++dark;
            if (y < 8 || y > 60 || x < 8) ++darkOutside;
        }
    EXPECT_GT(dark, 200);  // four bold capitals 40 pixels high
    EXPECT_EQ(darkOutside, 0);
}

}  // namespace
}  // namespace pindle

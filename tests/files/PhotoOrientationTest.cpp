// EXIF orientation: the picture turned as each of the eight values says, in memory and on
// the corpus's photos, whose eight files show one scene.
#include <gtest/gtest.h>

#include <functional>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/Orientation.h"
#include "files/Readers.h"

namespace pindle {
namespace {

using namespace filetest;

// A picture whose every pixel differs from every other.
Picture numbered(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, rgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
    return picture;
}

// The stored pixel that pixel (x, y) of the shown picture comes from; w x h is the stored
// size.
struct Source {
    int x, y;
};
Source storedPixel(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        case 8:
            return {w - 1 - y, x};
        default:
            return {x, y};
    }
}

TEST(Orientation, EachValueTurnsThePictureAsTheTagSays) {
    // Sides that are not whole tiles, and a picture of one row and one column.
    for (const auto& [w, h] :
         {std::pair{150, 70}, std::pair{64, 129}, std::pair{1, 5}, std::pair{7, 1}}) {
        const Picture stored = numbered(w, h);
        for (int orientation = 0; orientation <= 9; ++orientation) {
            const Picture shown = files::orientPicture(stored, orientation);
            const bool swapped = orientation >= 5 && orientation <= 8;
            ASSERT_EQ(shown.width(), swapped ? h : w) << orientation;
            ASSERT_EQ(shown.height(), swapped ? w : h) << orientation;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const Source s = storedPixel(orientation, x, y, w, h);
                    ASSERT_EQ(shown.pixel(x, y), stored.pixel(s.x, s.y))
                        << w << " x " << h << ", orientation " << orientation << " at " << x << ", "
                        << y;
                }
        }
        // The pictures turned in place were copies: the stored one is unchanged.
        EXPECT_EQ(stored, numbered(w, h));
    }
}

// The corpus's Landscape_N.jpg: one photo stored as orientation N would show it upright
// (0 is no valid value: as stored). Each file was encoded on its own, those turned a quarter
// with other block boundaries, so the upright pictures differ from Landscape_1.jpg by JPEG's
// error: a mean of at most 4.5 per channel (3.7 measured). Any wrong turn is far from it: every
// mirroring or half turn of the shown picture has a mean difference above 20.
TEST(Orientation, CorpusPhotosOpenUpright) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    const fs::path folder = *corpus / "photos" / "orientation";
    auto read = [&](int n) {
        files::InputFile file((folder / ("Landscape_" + std::to_string(n) + ".jpg")).string());
        return files::readJpeg(file);
    };
    const Picture upright = read(1);
    ASSERT_EQ(upright.width(), 1800);
    ASSERT_EQ(upright.height(), 1200);
    for (int n = 0; n <= 8; ++n) {
        const Picture shown = read(n);
        ASSERT_EQ(shown.width(), upright.width()) << n;
        ASSERT_EQ(shown.height(), upright.height()) << n;
        EXPECT_LE(meanChannelDifference(shown, upright), 4.5) << "Landscape_" << n;
        for (int wrong = 2; wrong <= 4; ++wrong)
            EXPECT_GE(meanChannelDifference(files::orientPicture(shown, wrong), upright), 20.0)
                << "Landscape_" << n << " turned by " << wrong;
    }
}

}  // namespace
}  // namespace pindle

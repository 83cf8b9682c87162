// JPEG through libjpeg, checked against libjpeg's own tools: a saved file is byte for byte
// what cjpeg makes with the same settings, a decoded one pixel for pixel what djpeg gives
// with the floating-point inverse DCT.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "FileTestSupport.h"
#include "batch/BatchFiles.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/PictureFiles.h"
#include "files/Readers.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

using namespace filetest;

class JpegFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveProgram("cjpeg") || !haveProgram("djpeg"))
            GTEST_SKIP() << "libjpeg's cjpeg and djpeg are not installed";
    }
    // djpeg's own decode of a file, widened to RGB.
    Picture djpeg(const std::string& jpeg) {
        const std::string out = dir_ / "djpeg.ppm";
        EXPECT_EQ(
            runCommand("djpeg -dct float -rgb -outfile '" + out + "' '" + jpeg + "' 2>/dev/null") &
                ~2,
            0);
        return batch::readPictureFile(out);
    }
    Picture ours(const std::string& jpeg) {
        files::InputFile file(jpeg);
        return files::readJpeg(file);
    }
    TempDir dir_;
};

TEST_F(JpegFiles, SavedFileIsWhatCjpegMakes) {
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{64, 48}}) {
        const Picture picture = patternPicture(w, h, static_cast<unsigned>(w));
        batch::writePictureFile(dir_ / "in.ppm", picture);
        files::writePictureFile(dir_ / "ours.jpg", picture, files::SaveFormat::Jpeg);
        ASSERT_EQ(runCommand("cjpeg -quality 90 -baseline -dct float -outfile '" +
                             (dir_ / "cjpeg.jpg") + "' '" + (dir_ / "in.ppm") + "'"),
                  0);
        EXPECT_EQ(readBytes(dir_ / "ours.jpg"), readBytes(dir_ / "cjpeg.jpg")) << w << " x " << h;
    }
}

TEST_F(JpegFiles, DecodedPixelsAreWhatDjpegGives) {
    batch::writePictureFile(dir_ / "in.ppm", patternPicture(75, 41, 5));
    const char* variants[] = {
        "",           "-progressive",           "-grayscale", "-sample 1x1", "-arithmetic",
        "-restart 1", "-sample 2x1 -quality 20"};
    for (const char* options : variants) {
        const std::string jpeg = dir_ / "v.jpg";
        ASSERT_EQ(runCommand(std::string("cjpeg ") + options + " -outfile '" + jpeg + "' '" +
                             (dir_ / "in.ppm") + "'"),
                  0)
            << options;
        const Picture picture = ours(jpeg);
        EXPECT_EQ(picture, djpeg(jpeg)) << options;
        if (std::string(options) == "-grayscale")
            for (int x = 0; x < picture.width(); x += 7) {
                const Colour c = picture.pixel(x, 20);
                EXPECT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << x;
            }
    }
}

// Offset of the first marker `code` (0xFFxx) among the segments before the scan data.
std::size_t markerOffset(const Bytes& jpeg, std::uint8_t code) {
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
        if (jpeg[p + 1] == code) return p;
        p += 2 + (static_cast<std::size_t>(jpeg[p + 2]) << 8 | jpeg[p + 3]);
    }
    return std::string::npos;
}

TEST_F(JpegFiles, DamagedFiles) {
    const Picture picture = patternPicture(40, 32, 9);
    files::writePictureFile(dir_ / "good.jpg", picture, files::SaveFormat::Jpeg);
    const Bytes good = readBytes(dir_ / "good.jpg");
    const std::size_t sos = markerOffset(good, 0xDA);
    const std::size_t sof = markerOffset(good, 0xC0);
    ASSERT_NE(sos, std::string::npos);
    ASSERT_NE(sof, std::string::npos);

    // Cut inside the scan: libjpeg warns and gives the picture with the rest grey, as djpeg
    // does; the same for a file cut just before its end marker.
    for (std::size_t cut : {sos + 40, good.size() - 2}) {
        writeBytes(dir_ / "cut.jpg", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        const Picture partial = ours(dir_ / "cut.jpg");
        EXPECT_EQ(partial.width(), 40);
        EXPECT_EQ(partial.height(), 32);
        EXPECT_EQ(partial, djpeg(dir_ / "cut.jpg")) << "cut at " << cut;
    }

    Bytes notJpeg = good;
    notJpeg[0] = 'G';
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "The file is empty"},
        {"one byte", Bytes(good.begin(), good.begin() + 1), ""},
        {"two bytes", Bytes(good.begin(), good.begin() + 2), ""},
        {"cut in the headers", Bytes(good.begin(), good.begin() + static_cast<long>(sof + 5)), ""},
        {"cut just after SOS", Bytes(good.begin(), good.begin() + static_cast<long>(sos + 2)), ""},
        {"not a JPEG", notJpeg, "Not a JPEG file"},
    };
    for (const Case& c : cases) {
        writeBytes(dir_ / "bad.jpg", c.bytes);
        try {
            ours(dir_ / "bad.jpg");
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const files::FileError& e) {
            EXPECT_NE(std::string(e.what()), "") << c.what;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// A frame header claiming 60000 x 60000 in a tiny file is refused before decoding (a
// decoder that allocates first needs 10.8 GB; djpeg streams it for seconds).
TEST_F(JpegFiles, GiantSizeClaimIsRefusedAtOnce) {
    files::writePictureFile(dir_ / "small.jpg", patternPicture(8, 8), files::SaveFormat::Jpeg);
    Bytes bytes = readBytes(dir_ / "small.jpg");
    const std::size_t sof = markerOffset(bytes, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    for (std::size_t at : {sof + 5, sof + 7}) {  // height, then width, big-endian
        bytes[at] = 60000 >> 8;
        bytes[at + 1] = 60000 & 0xFF;
    }
    writeBytes(dir_ / "giant.jpg", bytes);
    const auto start = std::chrono::steady_clock::now();
    try {
        ours(dir_ / "giant.jpg");
        ADD_FAILURE() << "a 60000 x 60000 claim was read";
    } catch (const PictureTooLarge& e) {
        EXPECT_EQ(e.width(), 60000);
        EXPECT_EQ(e.height(), 60000);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A progressive file whose last scan is repeated over a thousand times would keep the
// decoder busy for ever longer; the scan count is limited.
TEST_F(JpegFiles, EndlessScansAreRefused) {
    batch::writePictureFile(dir_ / "in.ppm", patternPicture(16, 16));
    ASSERT_EQ(runCommand("cjpeg -progressive -outfile '" + (dir_ / "p.jpg") + "' '" +
                         (dir_ / "in.ppm") + "'"),
              0);
    const Bytes progressive = readBytes(dir_ / "p.jpg");
    // The last scan: from its SOS marker to the end marker.
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last = i;
    ASSERT_NE(last, std::string::npos);
    Bytes many(progressive.begin(), progressive.end() - 2);
    const Bytes scan(progressive.begin() + static_cast<long>(last), progressive.end() - 2);
    for (int i = 0; i < 1200; ++i) many.insert(many.end(), scan.begin(), scan.end());
    many.push_back(0xFF);
    many.push_back(0xD9);
    writeBytes(dir_ / "many.jpg", many);
    try {
        ours(dir_ / "many.jpg");
        ADD_FAILURE() << "1200 repeated scans were decoded";
    } catch (const files::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("too many scans"), std::string::npos) << e.what();
    }
}

// A small picture at the start of a huge (sparse) file is read without reading the rest.
TEST_F(JpegFiles, HugeFileReadsOnlyWhatThePictureNeeds) {
    const Picture picture = patternPicture(16, 16);
    files::writePictureFile(dir_ / "big.jpg", picture, files::SaveFormat::Jpeg);
    const Picture expected = ours(dir_ / "big.jpg");
    ASSERT_EQ(::truncate((dir_ / "big.jpg").c_str(), off_t{4} << 30), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ours(dir_ / "big.jpg"), expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace pindle

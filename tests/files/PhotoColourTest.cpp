// Embedded colour profiles: JPEGs are converted to sRGB as LittleCMS's own jpgicc converts
// them (perceptual intent, black point compensation); profiles that cannot be used leave the
// picture exactly as stored.
#include <gtest/gtest.h>

#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "FileTestSupport.h"
#include "batch/BatchFiles.h"
#include "files/ByteSource.h"
#include "files/ColourProfile.h"
#include "files/JpegFile.h"
#include "files/PictureFiles.h"
#include "files/Readers.h"

namespace pindle {
namespace {

using namespace filetest;

// A JPEG's bytes with APP segments put right after its start marker.
Bytes withSegments(const Bytes& jpeg, const std::vector<std::pair<int, Bytes>>& segments) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto& [marker, data] : segments) {
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(marker));
        out.push_back(static_cast<std::uint8_t>((data.size() + 2) >> 8));
        out.push_back(static_cast<std::uint8_t>(data.size() + 2));
        out.insert(out.end(), data.begin(), data.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An APP2 chunk of a profile: number `number` of `count`.
std::pair<int, Bytes> iccChunk(const Bytes& part, int number, int count) {
    Bytes data{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    data.push_back(static_cast<std::uint8_t>(number));
    data.push_back(static_cast<std::uint8_t>(count));
    data.insert(data.end(), part.begin(), part.end());
    return {0xE2, data};
}

// A CMYK JPEG of a gradient through every ink, as Adobe's programs write it (inverted
// samples, Adobe marker), or with plain samples and no Adobe marker.
void writeCmykJpeg(const std::string& path, int width, int height, bool adobe = true) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            const int ink[4] = {x * 255 / width, y * 255 / height, (x + y) * 127 / (width + height),
                                ((x / 16 + y / 16) % 4) * 50};
            for (int c = 0; c < 4; ++c)
                row[static_cast<std::size_t>(x) * 4 + c] =
                    static_cast<std::uint8_t>(adobe ? 255 - ink[c] : ink[c]);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// The mean difference per channel allowed from jpgicc's conversion, which is decoded with
// libjpeg's integer transform and saved again at quality 100 (0.15 at most measured; single
// saturated pixels of wide-gamut files differ by up to 36 after that second encoding). The
// files as stored differ from the conversion by 3 times as much at least (1.6 for the
// corpus's Display P3 photo, 10 to 60 for the wide-gamut, grey and CMYK files).
constexpr double kTolerance = 0.4;

class PhotoColour : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveProgram("jpgicc") || !haveProgram("djpeg"))
            GTEST_SKIP() << "LittleCMS's jpgicc or libjpeg's djpeg is not installed";
    }
    // djpeg's decode; CMYK files need "-ppm" instead of "-rgb" to be made RGB.
    Picture djpeg(const std::string& jpeg, const std::string& output = "-rgb") {
        const std::string out = dir_ / "djpeg.ppm";
        EXPECT_EQ(
            runCommand("djpeg -dct float " + output + " -outfile '" + out + "' '" + jpeg + "'"), 0);
        return batch::readPictureFile(out);
    }
    // jpgicc's conversion of the file to sRGB, saved at quality 100.
    Picture reference(const std::string& jpeg) {
        const std::string out = dir_ / "jpgicc.jpg";
        EXPECT_EQ(runCommand("jpgicc -b -t0 -q100 '" + jpeg + "' '" + out + "' >/dev/null 2>&1"),
                  0);
        return djpeg(out);
    }
    // A file of jpgicc's from an sRGB picture: its pixels converted into the profile's
    // colours, the profile embedded.
    std::string made(const fs::path& profile) {
        const std::string source = dir_ / "pattern.jpg";
        if (!fs::exists(source)) {
            batch::writePictureFile(dir_ / "pattern.ppm", patternPicture(160, 120, 3));
            EXPECT_EQ(runCommand("cjpeg -quality 95 -outfile '" + source + "' '" +
                                 (dir_ / "pattern.ppm") + "'"),
                      0);
        }
        const std::string out = dir_ / ("made-" + profile.stem().string() + ".jpg");
        EXPECT_EQ(runCommand("jpgicc -e -q95 '-o" + profile.string() + "' '" + source + "' '" +
                             out + "' >/dev/null 2>&1"),
                  0);
        return out;
    }
    static Picture ours(const std::string& jpeg) {
        files::InputFile file(jpeg);
        return files::readJpeg(file);
    }
    static Picture asStored(const std::string& jpeg) {
        files::InputFile file(jpeg);
        return files::readJpegAsStored(file);
    }
    // Ours is within the tolerance of jpgicc's conversion, and the file as stored is not.
    void expectConverted(const std::string& jpeg, const std::string& name, double tolerance,
                         bool farWithout = true) {
        const Picture expected = reference(jpeg);
        const Picture picture = ours(jpeg);
        ASSERT_EQ(picture.width(), expected.width()) << name;
        ASSERT_EQ(picture.height(), expected.height()) << name;
        const double mean = meanChannelDifference(picture, expected);
        const double without = meanChannelDifference(asStored(jpeg), expected);
        EXPECT_LE(mean, tolerance) << name;
        if (farWithout) {
            EXPECT_GE(without, 3 * tolerance) << name;
        }
    }
    TempDir dir_;
};

TEST_F(PhotoColour, CorpusPhotosAreConvertedToSrgb) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    for (const char* name :
         {"apple_gainmap_old.jpg", "paris_exif_xmp_icc_gainmap_bigendian.jpg", "sample.jpg"})
        expectConverted((*corpus / "photos" / "icc" / name).string(), name, kTolerance);
}

TEST_F(PhotoColour, FilesOfEachProfileAreConvertedToSrgb) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    for (const auto& entry : fs::directory_iterator(*corpus / "photos" / "icc" / "profiles")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("CGATS", 0) == 0) continue;  // an input profile: see the CMYK test
        // sRGB's own profiles, and the grey one with sRGB's curve, change next to nothing.
        const bool srgb = name.rfind("sRGB", 0) == 0 || name.rfind("sGrey", 0) == 0;
        expectConverted(made(entry.path()), name, kTolerance, !srgb);
    }
}

TEST_F(PhotoColour, CmykFileIsConvertedFromItsInks) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    writeCmykJpeg(dir_ / "cmyk.jpg", 96, 80);
    const Bytes plain = readBytes(dir_ / "cmyk.jpg");
    const Bytes cmykProfile =
        readBytes(*corpus / "photos" / "icc" / "profiles" / "CGATS001Compat-v2-micro.icc");
    writeBytes(dir_ / "profiled.jpg", withSegments(plain, {iccChunk(cmykProfile, 1, 1)}));
    expectConverted(dir_ / "profiled.jpg", "CMYK with CGATS001Compat-v2-micro.icc", kTolerance);
    writeCmykJpeg(dir_ / "plain-cmyk.jpg", 96, 80, false);
    writeBytes(dir_ / "plain-profiled.jpg",
               withSegments(readBytes(dir_ / "plain-cmyk.jpg"), {iccChunk(cmykProfile, 1, 1)}));
    expectConverted(dir_ / "plain-profiled.jpg", "CMYK without Adobe marker", kTolerance);
    // Without a profile, or with one of RGB, it is converted as before, as djpeg does.
    const Bytes rgbProfile = readBytes(*corpus / "photos" / "icc" / "profiles" / "sRGB.icc");
    writeBytes(dir_ / "rgb-profile.jpg", withSegments(plain, {iccChunk(rgbProfile, 1, 1)}));
    const Picture plainDecode = djpeg(dir_ / "cmyk.jpg", "-ppm");
    EXPECT_EQ(ours(dir_ / "cmyk.jpg"), plainDecode);
    EXPECT_EQ(ours(dir_ / "rgb-profile.jpg"), plainDecode);
}

// The chunks of a profile are put together by their numbers, in any order; a chain with a
// chunk missing, twice, or numbered beyond its count is no profile, and a profile that cannot
// be opened or is of another colour space than the pixels is ignored: the picture is as stored.
TEST_F(PhotoColour, ChunksAndUnusableProfiles) {
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    const fs::path profiles = *corpus / "photos" / "icc" / "profiles";
    files::writePictureFile(dir_ / "plain.jpg", patternPicture(90, 70, 4), files::SaveFormat::Jpeg);
    const Bytes plain = readBytes(dir_ / "plain.jpg");
    const Picture stored = asStored(dir_ / "plain.jpg");
    const Bytes p3 = readBytes(profiles / "DisplayP3-v4.icc");
    const Bytes head(p3.begin(), p3.begin() + 200);
    const Bytes tail(p3.begin() + 200, p3.end());
    auto read = [&](const std::vector<std::pair<int, Bytes>>& segments) {
        writeBytes(dir_ / "test.jpg", withSegments(plain, segments));
        return ours(dir_ / "test.jpg");
    };
    const Picture converted = read({iccChunk(p3, 1, 1)});
    EXPECT_GE(meanChannelDifference(converted, stored), 3.0);
    EXPECT_EQ(read({iccChunk(head, 1, 2), iccChunk(tail, 2, 2)}), converted);
    EXPECT_EQ(read({iccChunk(tail, 2, 2), iccChunk(head, 1, 2)}), converted);

    Bytes garbage = p3;
    for (std::size_t i = 128; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::pair<const char*, std::vector<std::pair<int, Bytes>>>> ignored = {
        {"chunk missing", {iccChunk(head, 1, 2)}},
        {"chunk twice", {iccChunk(head, 1, 2), iccChunk(head, 1, 2)}},
        {"counts differ", {iccChunk(head, 1, 2), iccChunk(tail, 2, 3)}},
        {"number 0", {iccChunk(head, 0, 2), iccChunk(tail, 2, 2)}},
        {"count 0", {iccChunk(p3, 1, 0)}},
        {"cut short", {iccChunk(head, 1, 1)}},
        {"tag table garbage", {iccChunk(garbage, 1, 1)}},
        {"empty", {iccChunk({}, 1, 1)}},
        {"300 chunks", std::vector<std::pair<int, Bytes>>(300, iccChunk(p3, 1, 1))},
        {"grey profile", {iccChunk(readBytes(profiles / "Gray.icc"), 1, 1)}},
        {"CMYK profile", {iccChunk(readBytes(profiles / "CGATS001Compat-v2-micro.icc"), 1, 1)}},
    };
    for (const auto& [name, segments] : ignored) EXPECT_EQ(read(segments), stored) << name;
}

// The sRGB profile that saved files carry gives every colour back, so reading such a file
// changes nothing; a profile of other colours does not.
TEST(SrgbConversion, IdentityIsFoundOnlyWhereEveryColourComesBack) {
    const files::SrgbConversion own(files::srgbProfileBytes(), files::SampleKind::Rgb);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own.identity());
    EXPECT_TRUE(
        files::SrgbConversion(files::srgbProfileBytes(), files::SampleKind::Rgb).identityKnown());
    const auto corpus = corpusDir();
    if (!corpus) GTEST_SKIP() << "the shared corpus is not on this machine (PINDLE_CORPUS)";
    const files::SrgbConversion p3(
        readBytes(*corpus / "photos" / "icc" / "profiles" / "DisplayP3-v4.icc"),
        files::SampleKind::Rgb);
    ASSERT_TRUE(p3);
    EXPECT_FALSE(p3.identity());
}

}  // namespace
}  // namespace pindle

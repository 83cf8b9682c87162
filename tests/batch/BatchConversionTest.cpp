// pindle-batch as a converter: no operation needed, PNG in and out, and the version.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "files/PictureFiles.h"
#include "picture/Picture.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which
// then fails the byte comparisons below instead of throwing.
Bytes readBytes(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Each pixel takes the low 24 bits of one draw, so a given size and seed always gives the same
// picture, and neighbouring pixels rarely match, which keeps lossy or resampling paths from
// passing by chance.
Picture noise(int width, int height, unsigned seed) {
    Picture p(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
    return p;
}

class BatchConversion : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep concurrent test processes and the tests of this
        // fixture in separate folders; removing first clears anything a crashed earlier run left.
        dir_ = fs::temp_directory_path() /
               ("pindle-batch-conversion-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool without a display; returns its exit status, with its output in `out`
    // and `err`.
    int run(const std::string& args, std::string* err = nullptr, std::string* out = nullptr) {
        // Unsetting both variables makes the tool start with no display, so every run here also
        // checks that conversion works headless. Output goes to files in the test's folder because
        // std::system gives back only the status.
        const std::string command = "env -u DISPLAY -u QT_QPA_PLATFORM " +
                                    std::string(PINDLE_BATCH) + " " + args + " >" +
                                    path("stdout.txt") + " 2>" + path("stderr.txt");
        const int status = std::system(command.c_str());
        auto text = [&](const char* name) {
            const Bytes b = readBytes(path(name));
            return std::string(b.begin(), b.end());
        };
        if (err) *err = text("stderr.txt");
        if (out) *out = text("stdout.txt");
        // A run killed by a signal gives -1, so it never matches an expected status of 0 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

// Without an operation the picture is written as it was read, in the format of OUT's name,
// byte for byte as the program saves it.
TEST_F(BatchConversion, ConvertsWithoutOperations) {
    const Picture picture = noise(57, 33, 5);
    batch::writePictureFile(path("in.ppm"), picture);
    // The reference for each output is written under a name with the same ending, so the format is
    // chosen the same way on both sides; "OUT.JPG" checks that an upper-case ending selects JPEG
    // too.
    for (const char* out : {"out.bmp", "out.png", "out.ppm", "OUT.JPG"}) {
        SCOPED_TRACE(out);
        std::string err;
        ASSERT_EQ(run(path("in.ppm") + " " + path(out), &err), 0) << err;
        EXPECT_TRUE(err.empty()) << err;
        batch::writePictureFile(path(std::string("reference-") + out), picture);
        EXPECT_EQ(readBytes(path(out)), readBytes(path(std::string("reference-") + out)));
    }
    // BMP is lossless, so reading it back must give the very pixels of the noise picture.
    EXPECT_EQ(batch::readPictureFile(path("out.bmp")), picture);
    // JPEG as the window program's Save writes it.
    files::writePictureFile(path("saved.jpg"), picture, files::SaveFormat::Jpeg);
    // Ties the batch tool's JPEG bytes to those of files::writePictureFile, so the two programs
    // cannot drift apart in quality or encoder settings.
    EXPECT_EQ(readBytes(path("OUT.JPG")), readBytes(path("saved.jpg")));
}

// BMP -> PNG -> BMP gives back the same file; the PNG is plain 8-bit RGB of the picture's
// size.
TEST_F(BatchConversion, PngRoundTripIsExact) {
    const Picture picture = noise(83, 61, 7);
    batch::writePictureFile(path("a.bmp"), picture);
    std::string err;
    ASSERT_EQ(run(path("a.bmp") + " " + path("b.png"), &err), 0) << err;
    ASSERT_EQ(run(path("b.png") + " " + path("c.bmp"), &err), 0) << err;
    EXPECT_EQ(readBytes(path("c.bmp")), readBytes(path("a.bmp")));

    const Bytes png = readBytes(path("b.png"));
    // The signature (8) and the IHDR chunk's length (4), type (4), data (13) and CRC (4) take 33
    // bytes, so every offset read below lies inside the file.
    ASSERT_GT(png.size(), 33u);
    const std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // PNG stores its integers big-endian: the bytes 00 00 00 53 at offset 16 give 83, the width.
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
               std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    EXPECT_EQ(be32(16), 83u);
    EXPECT_EQ(be32(20), 61u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 2) << "colour type (2: RGB without alpha)";
}

// PNGs of every kind that other tools write: palette, grey, 16 bits per channel, alpha
// (drawn on white as the program draws icons).
TEST_F(BatchConversion, ReadsEveryKindOfPng) {
    struct Case {
        const char* name;
        QImage::Format format;
        QColor stored;
        Colour expected;
    };
    // The expected colours follow from drawing on white: half-opaque black with alpha 128 gives
    // 255 × (255 − 128) / 255 = 127, fully transparent red gives white, and the 16-bit value
    // 0x8080 keeps its high byte, 0x80 = 128.
    const Case cases[] = {
        {"rgba-opaque", QImage::Format_ARGB32, QColor(10, 20, 30, 255), rgb(10, 20, 30)},
        {"rgba-clear", QImage::Format_ARGB32, QColor(200, 0, 0, 0), rgb(255, 255, 255)},
        {"rgba-half", QImage::Format_ARGB32, QColor(0, 0, 0, 128), rgb(127, 127, 127)},
        {"grey", QImage::Format_Grayscale8, QColor(77, 77, 77), rgb(77, 77, 77)},
        {"grey16", QImage::Format_Grayscale16, QColor::fromRgba64(0x8080, 0x8080, 0x8080),
         rgb(128, 128, 128)},
        {"rgb16", QImage::Format_RGBX64, QColor::fromRgba64(0xFFFF, 0, 0x8080), rgb(255, 0, 128)},
        {"palette", QImage::Format_Indexed8, QColor(1, 2, 3), rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image;
        // An indexed image needs its colour table before it is filled: index 0 is the case's
        // colour and index 1 is white, used only for the corner pixel.
        if (c.format == QImage::Format_Indexed8) {
            image = QImage(5, 4, QImage::Format_Indexed8);
            image.setColorTable({c.stored.rgb(), qRgb(255, 255, 255)});
            image.fill(0);
            image.setPixel(4, 3, 1);
        } else {
            image = QImage(5, 4, c.format);
            image.fill(c.stored);
            // A single white corner makes sure the reader keeps each pixel's place and does not
            // just spread one colour; the pixel at (3, 2) checks the interior.
            image.setPixelColor(4, 3, QColor(255, 255, 255));
        }
        const std::string name = path(std::string(c.name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(name), "PNG"));
        std::string err;
        ASSERT_EQ(run(name + " " + path("out.ppm"), &err), 0) << err;
        const Picture read = batch::readPictureFile(path("out.ppm"));
        ASSERT_EQ(read.width(), 5);
        ASSERT_EQ(read.height(), 4);
        EXPECT_EQ(read.pixel(0, 0), c.expected) << std::hex << read.pixel(0, 0);
        EXPECT_EQ(read.pixel(3, 2), c.expected);
        EXPECT_EQ(read.pixel(4, 3), rgb(255, 255, 255));
    }
}

// Computes the CRC bit by bit: 0u − (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in only then. The register starts at all ones and is
// complemented at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width x height, with the start of its picture data only.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // The stored length counts only the data, while the CRC covers the type and the data, which is
    // why start is taken before the type is appended.
    auto chunk = [&](const char* type, const Bytes& data) {
        put32(static_cast<std::uint32_t>(data.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(crc32(png.data() + start, png.size() - start));
    };
    Bytes header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(v >> shift));
    // After the width and height come bit depth 8, colour type 2 and zero compression, filter and
    // interlace methods, so the header is valid and only the claimed size is out of range.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    // Two bytes of data can never decode into 100000 rows, so the expected "too large" message can
    // only come from a check of the header.
    chunk("IDAT", {0x78, 0x9C});
    chunk("IEND", {});
    return png;
}

// Files that give no picture: a message naming the file and the reason, status 2, nothing
// written. A huge size claim is refused before anything is decoded.
TEST_F(BatchConversion, PngThatGivesNoPictureIsRefused) {
    batch::writePictureFile(path("whole.png"), noise(64, 64, 9));
    const Bytes whole = readBytes(path("whole.png"));
    // Half of a valid PNG keeps a good signature and header, so it is reported as damaged rather
    // than as not a PNG.
    writeBytes(path("truncated.png"), Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    writeBytes(path("text.png"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    writeBytes(path("empty.png"), {});
    writeBytes(path("huge.png"), pngClaiming(100000, 100000));
    // A folder whose name ends in .png must be refused as a folder, not opened as a file.
    fs::create_directory(path("folder.png"));
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated.png", "Damaged PNG file"},
        {"text.png", "not a PNG file"},
        {"empty.png", "not a PNG file"},
        {"huge.png", "Picture too large: 100000 x 100000"},
        {"folder.png", "folder"},
        {"missing.png", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(run(path(c.name) + " " + path("out.bmp"), &err), 2);
        EXPECT_NE(err.find(path(c.name)), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // Exactly one newline: the refusal is a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // out.bmp is never removed between cases, so one wrongly written output would also fail
        // every later case.
        EXPECT_FALSE(fs::exists(path("out.bmp")));
    }
}

// A photo of 36 megapixels is beyond what Qt's PNG reader takes by default (128 MB); the
// batch tool reads it under the program's own limit.
TEST_F(BatchConversion, LargePngIsReadInFull) {
    // 6000 × 6000 = 36 000 000 pixels; at four bytes each that is 144 000 000 bytes, above the 134
    // 217 728 bytes of 128 MB.
    const int width = 6000, height = 6000;
    Picture picture(width, height);
    // Since y stays below 6000, y % width is y: a sparse diagonal every 97 rows, plus the very
    // last pixel, which a reader that stops early or drops the last row would lose.
    for (int y = 0; y < height; y += 97) picture.setPixel(y % width, y, rgb(200, 10, 30));
    picture.setPixel(width - 1, height - 1, rgb(1, 2, 3));
    batch::writePictureFile(path("big.bmp"), picture);
    std::string err;
    ASSERT_EQ(run(path("big.bmp") + " " + path("big.png"), &err), 0) << err;
    // At three bytes per pixel big.bmp takes about 108 MB; removing it also means the final check
    // is against the picture in memory, not against a file.
    fs::remove(path("big.bmp"));
    ASSERT_EQ(run(path("big.png") + " " + path("back.bmp"), &err), 0) << err;
    // EXPECT_TRUE of == instead of EXPECT_EQ, so that a failure does not print two 36-megapixel
    // pictures.
    EXPECT_TRUE(batch::readPictureFile(path("back.bmp")) == picture);
}

TEST_F(BatchConversion, VersionAndUsage) {
    std::string err, out;
    EXPECT_EQ(run("--version", &err, &out), 0);
    // PINDLE_VERSION is a string literal joined to the text at compile time, so the whole line
    // must match, newline included.
    EXPECT_EQ(out, "pindle-batch " PINDLE_VERSION "\n");
    EXPECT_EQ(run("--help", &err, &out), 0);
    EXPECT_NE(out.find("Usage: pindle-batch IN OUT [OP...]"), std::string::npos) << out;
    EXPECT_NE(out.find("PNG (.png)"), std::string::npos) << out;
    // Only one argument, IN without OUT, is a usage error with status 2.
    EXPECT_EQ(run(path("only-in.bmp"), &err, &out), 2);
    EXPECT_NE(err.find("needs IN and OUT"), std::string::npos) << err;
}

}  // namespace
}  // namespace pindle

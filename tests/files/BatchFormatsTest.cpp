// pindle-batch with the picture files: every kind read and written by name, the zoom
// operations, and the messages of files that cannot be read or written.
#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"
#include "batch/BatchFiles.h"
#include "files/PictureFiles.h"
#include "filters/Zoom.h"

namespace pindle {
namespace {

using namespace filetest;

class BatchFormats : public ::testing::Test {
  protected:
    // Runs the tool (without a display: it makes its own offscreen application);
    // returns the exit status and fills `err` with its standard error. `env` adds options of
    // env(1) for the tool's environment.
    int run(const std::string& args, std::string* err = nullptr,
            const std::string& env = {}) const {
        const std::string errFile = dir_ / "stderr.txt";
        const int status =
            runCommand("env -u QT_QPA_PLATFORM -u DISPLAY " + env + " " +
                       std::string(PINDLE_BATCH) + " " + args + " 2>'" + errFile + "' >/dev/null");
        if (err) {
            const Bytes text = readBytes(errFile);
            *err = std::string(text.begin(), text.end());
        }
        return status;
    }
    // The name quoted for the shell.
    std::string q(const std::string& name) const {
        std::string quoted = "'";
        quoted.append(dir_ / name).append("'");
        return quoted;
    }
    TempDir dir_;
};

TEST_F(BatchFormats, ReadsEveryKindAndWritesEachFormat) {
    const Picture picture = patternPicture(61, 47);
    files::writePictureFile(dir_ / "in.jpg", picture, files::SaveFormat::Jpeg);
    writeBytes(dir_ / "in.ico",
               iconFile({{2, 2, 32, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0}, {}, {}}}));
    writeBytes(dir_ / "in.wmf", wmfFile(40, 20, 10, 5, 30, 15));
    writeBytes(dir_ / "in.emf", emfFile(96, 48, 10, 10, 50, 30));
    const struct {
        const char* in;
        int w, h;
    } inputs[] = {{"in.jpg", 61, 47}, {"in.ico", 2, 2}, {"in.wmf", 40, 20}, {"in.emf", 96, 48}};
    for (const auto& input : inputs) {
        // zoomin then zoomout: 61 -> 76 -> 60; 2 -> 2 -> 1; 40 -> 50 -> 40; 96 -> 120 -> 96
        for (const char* out : {"out.bmp", "out.jpg", "out.ppm", "out.JPEG"}) {
            std::string err;
            ASSERT_EQ(run(q(input.in) + " " + q(out) + " zoomin zoomout", &err), 0)
                << input.in << " -> " << out << ": " << err;
            const ZoomSize in = zoomedSize(input.w, input.h, kZoomInFactor, kZoomInFactor);
            const ZoomSize back =
                zoomedSize(static_cast<int>(in.width), static_cast<int>(in.height), kZoomOutFactor,
                           kZoomOutFactor);
            const Picture written = batch::readPictureFile(dir_ / out);
            EXPECT_EQ(written.width(), back.width) << input.in << " -> " << out;
            EXPECT_EQ(written.height(), back.height) << input.in << " -> " << out;
        }
    }
    // The written BMP is the picture itself, as the program saves it.
    ASSERT_EQ(run(q("in.jpg") + " " + q("same.bmp") + " zoomout"), 0);
    const Picture expected =
        zoompic(files::readPictureFile(dir_ / "in.jpg"), kZoomOutFactor, kZoomOutFactor);
    EXPECT_EQ(files::readPictureFile(dir_ / "same.bmp"), expected);
}

TEST_F(BatchFormats, ZoomSizesOfTheButtons) {
    batch::writePictureFile(dir_ / "in.ppm", Picture(605, 469));
    ASSERT_EQ(run(q("in.ppm") + " " + q("out.ppm") + " zoomout"), 0);
    Picture p = batch::readPictureFile(dir_ / "out.ppm");
    EXPECT_EQ(p.width(), 484);
    EXPECT_EQ(p.height(), 375);
    ASSERT_EQ(run(q("out.ppm") + " " + q("back.ppm") + " zoomin"), 0);
    p = batch::readPictureFile(dir_ / "back.ppm");
    EXPECT_EQ(p.width(), 605);
    EXPECT_EQ(p.height(), 468);
    std::string err;
    EXPECT_EQ(run(q("in.ppm") + " " + q("x.ppm") + " zoomin:2", &err), 2);
    EXPECT_NE(err.find("takes no arguments"), std::string::npos) << err;
}

TEST_F(BatchFormats, FilesThatCannotBeReadOrWrittenExitWithTwo) {
    batch::writePictureFile(dir_ / "in.ppm", Picture(8, 8));
    writeBytes(dir_ / "bad.jpg", Bytes{'n', 'o', 't'});
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {q("bad.jpg") + " " + q("o.bmp") + " zoomin", "bad.jpg: Not a JPEG file"},
        {q("missing.emf") + " " + q("o.bmp") + " zoomin", "missing.emf: The file does not exist"},
        {q("in.ppm") + " " + q("no/such/folder/o.bmp") + " zoomin", "o.bmp: No such file"},
        {q("in.ppm") + " " + q("o.gif") + " zoomin", "unsupported file type"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.args, &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
}

// A file that is refused gives one line, naming the file and the reason, with nothing that
// Qt logs on the way before it (the offscreen platform made for a metafile complains of a
// missing runtime folder where XDG_RUNTIME_DIR is not set).
TEST_F(BatchFormats, ARefusedFileGivesOneLine) {
    writeBytes(dir_ / "bad.emf", Bytes(100, 0x41));  // not an EMF
    writeBytes(dir_ / "bad.wmf", Bytes{'h', 'e', 'l', 'l', 'o'});
    for (const char* name : {"bad.emf", "bad.wmf"}) {
        std::string err;
        EXPECT_EQ(run(q(name) + " " + q("o.bmp") + " zoomin", &err, "-u XDG_RUNTIME_DIR"), 2);
        EXPECT_EQ(err.rfind("pindle-batch: " + (dir_ / name) + ": ", 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
}

}  // namespace
}  // namespace pindle

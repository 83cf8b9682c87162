// pindle-batch as a user runs it: exit status, messages, and what is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "batch/BatchFiles.h"
#include "picture/Picture.h"
#include "warp/Bulge.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

class BatchTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The per-test folder name comes from the seed and the test name, and it is cleared before
        // use.
        dir_ = fs::temp_directory_path() /
               ("pindle-batch-test-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Picture p(120, 90);
        std::mt19937 rng(3);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
        // The picture is kept in memory so the expected results can be computed in the test
        // process and compared with the tool's files.
        input_ = p;
        batch::writePictureFile(path("in.ppm"), p);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool; returns its exit status and fills `err` with its standard error.
    int run(const std::string& args, std::string* err = nullptr) const {
        const std::string errFile = path("stderr.txt");
        const std::string command =
            std::string(PINDLE_BATCH) + " " + args + " 2>" + errFile + " >/dev/null";
        const int status = std::system(command.c_str());
        if (err) {
            std::ifstream in(errFile);
            std::stringstream s;
            s << in.rdbuf();
            *err = s.str();
        }
        // A process that ends on a signal gives -1, which matches no expected exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    Picture input_;
};

// PPM rows wider than the pieces they are read and written in come back whole.
TEST_F(BatchTool, WidePpmRoundTrip) {
    // 9001 pixels wide: each row is 27003 bytes, and the file must be the 14-byte header plus 2 *
    // 27003 = 54020 bytes in all.
    Picture wide(9001, 2);
    std::mt19937 rng(5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9001; ++x) wide.setPixel(x, y, rng() & 0xFFFFFFu);
    batch::writePictureFile(path("wide.ppm"), wide);
    EXPECT_EQ(fs::file_size(path("wide.ppm")),
              std::string("P6\n9001 2\n255\n").size() + 9001 * 2 * 3);
    EXPECT_TRUE(batch::readPictureFile(path("wide.ppm")) == wide);
}

TEST_F(BatchTool, AppliesOperationsInOrderLikeTheEngine) {
    ASSERT_EQ(run(path("in.ppm") + " " + path("out.bmp") + " bulge:60,45,30,10 bulge:50,40,20,5"),
              0);
    Picture expected = input_;
    NoProgress progress;
    // Each call reads the picture left by the one before, so the tool's output must equal both
    // bulges applied in the order given on the command line.
    Sphericalpengzhang(expected, 60, 45, 30, 10, progress).commitInto(expected);
    Sphericalpengzhang(expected, 50, 40, 20, 5, progress).commitInto(expected);
    EXPECT_TRUE(batch::readPictureFile(path("out.bmp")) == expected);
}

TEST_F(BatchTool, EffectFailurePrintsItsMessageAndWritesNothing) {
    std::string err;
    // A height of 0 must end with exit code 3, the engine's message on standard error and no
    // output file.
    EXPECT_EQ(run(path("in.ppm") + " " + path("out.ppm") + " bulge:60,45,30,0", &err), 3);
    EXPECT_NE(err.find("Floating point division by zero"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(path("out.ppm")));
}

TEST_F(BatchTool, BadArgumentsAndFilesExitWithTwo) {
    struct Case {
        std::string args;
        std::string message;
    };
    // Argument and file errors all end with exit code 2; the bulge with three numbers is one short
    // of the four it needs.
    const Case cases[] = {
        {path("in.ppm") + " " + path("o.ppm") + " bulge:1,2,3", "needs 4 numbers"},
        {path("in.ppm") + " " + path("o.ppm") + " bulge:1,2,x,4", "bad number"},
        {path("in.ppm") + " " + path("o.ppm") + " frobnicate", "unknown operation"},
        {path("missing.ppm") + " " + path("o.ppm") + " bulge:1,2,3,4", "missing.ppm"},
        {path("in.ppm"), "needs IN and OUT"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.args, &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
        EXPECT_FALSE(fs::exists(path("o.ppm")));
    }
}

TEST_F(BatchTool, EveryOperationRunsAndChangesWhatItShould) {
    struct Case {
        std::string ops;
        bool changes;
    };
    // The cases marked false must leave the picture unchanged: a smear whose release point is its
    // centre, a wave with a first number of 0, and a twirl with a last number of 0.
    const Case cases[] = {
        {"pinch:60,45,30,10", true},
        {"twirlright:60,45,30,10", true},
        {"twirlleft:60,45,30,10", true},
        {"vexpand:60,45,30,10", true},
        {"vshrink:60,45,30,10", true},
        {"hexpand:60,45,30,10", true},
        {"hshrink:60,45,30,10", true},
        {"smear:60,45,80,60,30", true},
        {"smear:60,45,60,45,30", false},
        {"wave:2,6,2", true},
        {"wave:0,6,2", false},
        {"twirlright:60,45,20,0", false},
        {"sketch", true},
    };
    for (const Case& c : cases) {
        std::string err;
        ASSERT_EQ(run(path("in.ppm") + " " + path("out.ppm") + " " + c.ops, &err), 0)
            << c.ops << err;
        // The pictures are compared with == and negated, so "changed" is simply "not equal to the
        // input".
        EXPECT_EQ(!(batch::readPictureFile(path("out.ppm")) == input_), c.changes) << c.ops;
    }
}

TEST_F(BatchTool, SketchThresholdAndZoom) {
    // After sketch, threshold 255 must turn every pixel black.
    ASSERT_EQ(run(path("in.ppm") + " " + path("out.ppm") + " sketch threshold:255"), 0);
    const Picture black = batch::readPictureFile(path("out.ppm"));
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x) ASSERT_EQ(black.pixel(x, y), kBlack);
    // zoomout takes 120 x 90 to 96 x 72, four fifths of each side.
    ASSERT_EQ(run(path("in.ppm") + " " + path("small.bmp") + " zoomout"), 0);
    const Picture small = batch::readPictureFile(path("small.bmp"));
    EXPECT_EQ(small.width(), 96);
    EXPECT_EQ(small.height(), 72);
}

TEST_F(BatchTool, ExpandWithRadiusEqualToDepthFails) {
    std::string err;
    // Radius 30 equal to depth 30 fails with exit code 3 and writes nothing.
    EXPECT_EQ(run(path("in.ppm") + " " + path("out.ppm") + " vexpand:60,45,30,30", &err), 3);
    EXPECT_NE(err.find("Invalid floating point operation"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(path("out.ppm")));
}

TEST_F(BatchTool, HelpListsTheOperations) {
    const std::string out = path("help.txt");
    // The raw status from std::system must be 0, meaning --help exits normally with code 0.
    ASSERT_EQ(std::system((std::string(PINDLE_BATCH) + " --help >" + out).c_str()), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    // The trailing space after "AMPLITUDE" checks that the wave usage ends there.
    for (const char* op :
         {"bulge:CX,CY,R,H", "pinch:", "twirlright:", "twirlleft:", "vexpand:A,B,R,D",
          "smear:CX,CY,QX,QY,R", "wave:XSCALE,YSCALE,AMPLITUDE ", "sketch", "threshold:T", "zoomin",
          "zoomout"})
        EXPECT_NE(s.str().find(op), std::string::npos) << op;
}

}  // namespace
}  // namespace pindle

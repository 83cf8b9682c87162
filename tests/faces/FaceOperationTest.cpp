// pindle-batch's face work: the operation's values, the JSON of --faces, and the program's
// picture equal to applyFaceAdjustments on the faces found (what the window's page runs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FaceTestSupport.h"
#include "batch/BatchFiles.h"
#include "batch/FaceOperations.h"
#include "batch/Operations.h"
#include "faces/FaceAdjustments.h"

namespace pindle::batch {
namespace {

namespace fs = std::filesystem;
using faces::FaceSliders;

// Sliders come out in a fixed field order whatever the order in the text. The second case shows
// that order is eyes, nose, mouth, chin, width, forehead. An explicit value sits alongside a
// preset's value, and eyes=0 equals all defaults.
TEST(FaceOperationTest, ValuesAnySubsetAnyOrder) {
    struct Case {
        const char* op;
        FaceSliders sliders;
    };
    const Case cases[] = {
        {"face:eyes=60", {60, 0, 0, 0, 0, 0}},
        {"face:forehead=-5,eyes=1,nose=2,mouth=3,chin=4,width=-100", {1, 2, 3, 4, -100, -5}},
        {"face:nose=100", {0, 100, 0, 0, 0, 0}},
        {"face:eyes=0", {}},
        {"face:preset=big-eyes", {85, 0, 0, 0, 0, 0}},
        {"face:nose=10,preset=big-eyes", {85, 10, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(isFaceOperation(c.op)) << c.op;
        EXPECT_EQ(parseFaceOperation(c.op), c.sliders) << c.op;
    }
    // Only the exact prefix "face:" marks a face operation; "faces:" and other operations are not
    // face operations.
    EXPECT_FALSE(isFaceOperation("faces:eyes=1"));
    EXPECT_FALSE(isFaceOperation("bulge:1,2,3,4"));
}

// Each string must throw UsageError: no values at all, a missing value or name, a value outside
// -100..100, a non-integer, a leading plus, an unknown name, a repeated name, a trailing comma, an
// unknown preset, two presets, and a number too large for an int.
TEST(FaceOperationTest, BadValuesAreUsageErrors) {
    for (const char* op :
         {"face", "face:", "face:eyes", "face:eyes=", "face:eyes=101", "face:eyes=-101",
          "face:eyes=1.5", "face:eyes=6x", "face:eyes=+5", "face:ears=3", "face:eyes=1,eyes=2",
          "face:eyes=1,", "face:=4", "face:preset=huge", "face:preset=big-eyes,preset=big-nose",
          "face:eyes=99999999999"}) {
        EXPECT_THROW(parseFaceOperation(op), UsageError) << op;
    }
}

// Box, roll and points are written with two decimals and the score with four, so 0.93456 becomes
// 0.9346.
TEST(FaceOperationTest, FacesAsJson) {
    faces::Face f;
    f.x = 10;
    f.y = 20.5;
    f.width = 100;
    f.height = 101.25;
    f.score = 0.93456;
    f.roll = -2.5;
    // Point p is at (p + 0.5, 100 + p), so the expected JSON shows the keys for indices 0 to 5 in
    // order.
    for (int p = 0; p < faces::kFacePointCount; ++p) f.points[p] = {p + 0.5, 100.0 + p};
    EXPECT_EQ(facesJson({}), "{\"faces\":[]}");
    // The wrapper text {"faces":[ ]} is 12 characters, so two faces take 12 + 2F + 1 for the
    // separating comma, which is 2(12 + F) - 11.
    EXPECT_EQ(facesJson({f, f}).size(), 2 * facesJson({f}).size() - 11);
    EXPECT_EQ(facesJson({f}),
              "{\"faces\":[{\"box\":[10.00,20.50,100.00,101.25],\"score\":0.9346,"
              "\"roll\":-2.50,\"right_eye\":[0.50,100.00],\"left_eye\":[1.50,101.00],"
              "\"nose\":[2.50,102.00],\"mouth\":[3.50,103.00],\"right_ear\":[4.50,104.00],"
              "\"left_ear\":[5.50,105.00]}]}");
}

// Runs pindle-batch with `arguments`; its exit status, standard output and error.
struct BatchRun {
    int status;
    std::string out, err;
};
BatchRun runBatch(const std::string& arguments, const fs::path& folder) {
    const fs::path out = folder / "stdout", err = folder / "stderr";
    const std::string command =
        std::string(PINDLE_BATCH) + " " + arguments + " >" + out.string() + " 2>" + err.string();
    // std::system returns a raw wait status, which is decoded below.
    const int raw = std::system(command.c_str());
    auto text = [](const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The status is -1 when the program did not exit normally, for example when a signal ended it.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

class BatchFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test's name make the folder unique to each test, and TearDown
        // removes it afterwards.
        folder_ =
            fs::temp_directory_path() /
            ("pindle-faces-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// Runs the program, then applies the same sliders in-process to the faces found by the shared
// detector. The slider list follows the order eyes, nose, mouth, chin, width, forehead.
TEST_F(BatchFaceTest, FaceOperationEqualsApplyFaceAdjustments) {
    if (!facetest::facesCorpus()) GTEST_SKIP() << "no corpus on this machine";
    const fs::path in = *facetest::facesCorpus() / "astronaut.png";
    const fs::path out = folder_ / "out.png";
    const BatchRun run =
        runBatch(in.string() + " " + out.string() +
                     " face:eyes=60,nose=-30,mouth=20,chin=10,width=-20,forehead=15",
                 folder_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    Picture expected = readPictureFile(in.string());
    const std::vector<faces::Face> found = facetest::sharedDetector().detect(expected);
    ASSERT_EQ(found.size(), 1u);
    // Keeping the original lets the test first show that the output changed, so the final equality
    // is not trivially true.
    const Picture original = expected;
    faces::applyFaceAdjustments(expected, found, {60, -30, 20, 10, -20, 15});
    const Picture actual = readPictureFile(out.string());
    EXPECT_FALSE(actual == original);
    EXPECT_TRUE(actual == expected) << "pindle-batch face: differs from applyFaceAdjustments";
}

TEST_F(BatchFaceTest, FacesPrintsJsonAndNoFaceLeavesThePicture) {
    if (!facetest::facesCorpus()) GTEST_SKIP() << "no corpus on this machine";
    const BatchRun found =
        runBatch("--faces " + (*facetest::facesCorpus() / "astronaut.png").string(), folder_);
    ASSERT_EQ(found.status, 0) << found.err;
    // rfind at position 0 tests that the output begins with the faces array and a box.
    EXPECT_EQ(found.out.rfind("{\"faces\":[{\"box\":[", 0), 0u) << found.out;
    for (const char* key :
         {"score", "roll", "right_eye", "left_eye", "nose", "mouth", "right_ear", "left_ear"})
        EXPECT_NE(found.out.find(std::string("\"") + key + "\":"), std::string::npos) << key;

    // Gradients have no face: the picture is written as it was, with a note.
    const fs::path plain = folder_ / "plain.png", out = folder_ / "out.png";
    writePictureFile(plain.string(), facetest::gradients(320, 240));
    const BatchRun none = runBatch(plain.string() + " " + out.string() + " face:eyes=60", folder_);
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.err.find("no face"), std::string::npos) << none.err;
    EXPECT_TRUE(readPictureFile(out.string()) == readPictureFile(plain.string()));
    // With no face the output is an empty array followed by a newline.
    EXPECT_EQ(runBatch("--faces " + plain.string(), folder_).out, "{\"faces\":[]}\n");
}

TEST_F(BatchFaceTest, BadValuesAndFilesExitWithTwo) {
    const fs::path plain = folder_ / "plain.png", out = folder_ / "out.png";
    writePictureFile(plain.string(), facetest::gradients(64, 48));
    // Covers an out-of-range value, an unknown name, --faces with no file and --faces with a
    // missing file; each must exit with status 2 and print a message containing "pindle-batch:".
    for (const std::string& args :
         {plain.string() + " " + out.string() + " face:eyes=101",
          plain.string() + " " + out.string() + " face:teeth=1", std::string("--faces"),
          "--faces " + (folder_ / "missing.png").string()}) {
        const BatchRun run = runBatch(args, folder_);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("pindle-batch:"), std::string::npos) << run.err;
    }
    // None of the failing runs may have written the output picture.
    EXPECT_FALSE(fs::exists(out));
    const BatchRun help = runBatch("--help", folder_);
    EXPECT_NE(help.out.find("face:eyes=N"), std::string::npos);
    EXPECT_NE(help.out.find("--faces IN"), std::string::npos);
}

}  // namespace
}  // namespace pindle::batch

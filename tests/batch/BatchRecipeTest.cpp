// pindle-batch with recipes: a saved recipe replays to the same file, damaged recipes are
// refused, and the manual lists the table's operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/Operations.h"
#include "effects/EffectTable.h"
#include "picture/Colour.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

// Reads the whole file as bytes, so pictures and recipes compare exactly; a file that cannot be
// opened gives an empty string.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BatchRecipe : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name holds gtest's random seed and the test's name, so each test gets its own
        // folder; removing it first clears anything left by an earlier run.
        dir_ = fs::temp_directory_path() /
               ("pindle-batch-recipe-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Two pictures of different sizes: "other.ppm" (300 x 170) is only used to replay a
        // relative recipe saved from "in.ppm" (120 x 90).
        for (const auto& [name, width, height] :
             {std::tuple{"in.ppm", 120, 90}, std::tuple{"other.ppm", 300, 170}}) {
            Picture p(width, height);
            // Each picture gets a fresh generator seeded with 3, so both files are the same from
            // run to run; the mask keeps the low 24 bits of each number.
            std::mt19937 rng(3);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
            batch::writePictureFile(path(name), p);
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool through the shell with its standard error in "stderr.txt" and its output
    // thrown away; returns the exit code, or -1 when the process did not exit normally.
    int run(const std::string& args, std::string* err = nullptr) const {
        const std::string errFile = path("stderr.txt");
        const int status = std::system(
            (std::string(PINDLE_BATCH) + " " + args + " 2>" + errFile + " >/dev/null").c_str());
        if (err) *err = contents(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

// The operation as written on the command line, with numbers that suit a 120 x 90 picture:
// a disc of radius 30 and depth 10 around (50, 40), a release point at (70, 55).
std::string operationFor(const Effect& effect) {
    // An effect with keyed arguments gets only its first argument, set to 40, as "name:arg=40";
    // the others get every argument in order. An effect with no arguments is just its name.
    // Column, Row and Length arguments are placed on the picture and any other keeps its default,
    // so a Column/Row/Length/Length effect gives "name:50,40,30,10".
    std::string op = effect.name;
    if (effect.keyedArguments) return op + ":" + effect.arguments.front().name + "=40";
    for (std::size_t i = 0; i < effect.arguments.size(); ++i) {
        const EffectArgument& a = effect.arguments[i];
        int value = a.defaultValue;
        const std::string name = a.name;
        if (a.scale == ArgumentScale::Column) value = name == "qx" ? 70 : 50;
        if (a.scale == ArgumentScale::Row) value = name == "qy" ? 55 : 40;
        if (a.scale == ArgumentScale::Length) value = name == "radius" ? 30 : 10;
        op += i == 0 ? ':' : ',';
        op += std::to_string(value);
    }
    return op;
}

// Each effect alone, then all of them in one run, each in pixel and in relative units. Replaying
// the saved recipe on the same input must give a byte-identical BMP.
TEST_F(BatchRecipe, EverySavedRecipeReplaysToTheSameFile) {
    std::vector<std::string> all;
    for (const Effect& effect : effects()) all.push_back(operationFor(effect));
    std::vector<std::string> runs = all;
    std::string sequence;
    for (const std::string& op : all) sequence += " " + op;
    runs.push_back(sequence);  // every effect in one run, the later ones after the zooms
    for (const std::string& ops : runs)
        for (const char* units : {"", " --relative"}) {
            SCOPED_TRACE(ops + units);
            // Old outputs are removed first, so a file left by the previous pass cannot make the
            // comparison pass.
            fs::remove(path("a.bmp"));
            fs::remove(path("b.bmp"));
            ASSERT_EQ(run(path("in.ppm") + " " + path("a.bmp") + " " + ops + " --save-recipe " +
                          path("r.json") + units),
                      0);
            std::string err;
            ASSERT_EQ(
                run(path("in.ppm") + " " + path("b.bmp") + " --recipe " + path("r.json"), &err), 0)
                << err << contents(path("r.json"));
            // EXPECT_TRUE on the comparison reports a mismatch without printing both files' bytes.
            EXPECT_TRUE(contents(path("a.bmp")) == contents(path("b.bmp")));
        }
}

TEST_F(BatchRecipe, RelativeRecipeAppliesToAPictureOfAnotherSize) {
    // On 120 x 90 the bulge centre (60, 45) is 60/120 = 0.5 across and 45/90 = 0.5 down, and the
    // saved text must show those fractions.
    ASSERT_EQ(run(path("in.ppm") + " " + path("a.ppm") +
                  " bulge:60,45,40,12 twirlleft:30,30,20,4 --save-recipe " + path("r.json") +
                  " --relative"),
              0);
    // The bulge's centre is half the width across and half the height down.
    EXPECT_NE(contents(path("r.json")).find("\"cx\": 0.5, \"cy\": 0.5"), std::string::npos)
        << contents(path("r.json"));
    // The relative recipe is replayed on the 300 x 170 picture and saved again in pixels, so the
    // scaled numbers can be read back.
    ASSERT_EQ(run(path("other.ppm") + " " + path("b.ppm") + " --recipe " + path("r.json") +
                  " --save-recipe " + path("pixels.json")),
              0);
    // The replay must change the picture, so the scaled operations really ran.
    EXPECT_FALSE(batch::readPictureFile(path("b.ppm")) ==
                 batch::readPictureFile(path("other.ppm")));
    // Scaled to 300 x 170: centre (150, 85), lengths by the shorter side 170 (40/90, 12/90).
    EXPECT_NE(contents(path("pixels.json"))
                  .find(R"({"effect": "bulge", "cx": 150, "cy": 85, "radius": 76, "height": 23})"),
              std::string::npos)
        << contents(path("pixels.json"));
}

// Marks: a line, a pen stroke and a text, drawn without a display, saved again the same.
TEST_F(BatchRecipe, MarksDrawAndSaveAgain) {
    // The temporary stream is flushed and closed at the end of this statement, before the tool
    // reads the file.
    std::ofstream(path("marks.json"))
        << R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [
              {"mark": "line", "colour": "#ff0000", "width": 3, "points": [[2, 2], [100, 60]]},
              {"mark": "pen", "colour": "#00ff00", "radius": 4, "points": [[20, 20], [25, 22]]},
              {"mark": "text", "colour": "#0000ff", "font": "Sans Serif,14,-1,5,700,0,0,0,0,0",
               "text": "Hi", "size": [40, 24], "points": [[30, 40]]}]})";
    // Replaying the hand-written recipe and then the re-saved one must give the same file, so the
    // marks survive being saved.
    ASSERT_EQ(run(path("in.ppm") + " " + path("a.ppm") + " --recipe " + path("marks.json") +
                  " --save-recipe " + path("again.json")),
              0);
    ASSERT_EQ(run(path("in.ppm") + " " + path("b.ppm") + " --recipe " + path("again.json")), 0);
    EXPECT_TRUE(contents(path("a.ppm")) == contents(path("b.ppm")));
    const Picture marked = batch::readPictureFile(path("a.ppm"));
    // The line runs from (2, 2) to (100, 60): at x = 51, y = 2 + 49 * 58 / 98, about 31.0, so (51,
    // 31) lies on it.
    EXPECT_EQ(marked.pixel(51, 31), rgb(255, 0, 0)) << "on the line";
    EXPECT_EQ(marked.pixel(20, 20), rgb(0, 255, 0)) << "a pen disc's centre";
    // Counts pure blue pixels in the text's 40 x 24 box at (30, 40), that is x 30..69 and y
    // 40..63.
    int blue = 0;
    for (int y = 40; y < 64; ++y)
        for (int x = 30; x < 70; ++x) blue += marked.pixel(x, y) == rgb(0, 0, 255);
    EXPECT_GT(blue, 10) << "the text's letters";
}

TEST_F(BatchRecipe, BadRecipesExitWithTwoAndWriteNothing) {
    // Four damaged recipes: an unsupported version, an out-of-range radius in the second
    // operation, a font size too large, and JSON cut off inside the operation list.
    std::ofstream(path("version.json"))
        << R"({"format": "pindle-recipe", "version": 9, "units": "pixels", "operations": []})";
    std::ofstream(path("range.json"))
        << R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [
              {"effect": "sketch"},
              {"effect": "bulge", "cx": 1, "cy": 2, "radius": 9000000, "height": 3}]})";
    std::ofstream(path("font.json"))
        << R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [
              {"mark": "text", "colour": "#0000ff", "font": "Sans Serif,100000,-1,5,700,0,0,0,0,0",
               "text": "Hi", "size": [40, 24], "points": [[30, 40]]}]})";
    std::ofstream(path("truncated.json"))
        << R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [)";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--recipe " + path("version.json"), "version.json: recipe version 9 is not supported"},
        {"--recipe " + path("range.json"),
         "range.json: operation 2 (bulge): radius 9000000 is out of range 1..30000"},
        {"--recipe " + path("truncated.json"), "truncated.json: not readable as JSON"},
        {"--recipe " + path("font.json"),
         "font.json: operation 1 (text): the font's size is out of range (at most 1000)"},
        {"--recipe " + path("missing.json"), "missing.json: the file does not exist"},
        {"--recipe", "--recipe needs a file name"},
        {"bulge:1,2,90000,3", "radius 90000 is out of range"},
        {"--frobnicate", "unknown option"},
    };
    // Every case also asks to save a recipe. Neither that file nor the output picture may exist
    // afterwards, and the exit code must be 2.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run(path("in.ppm") + " " + path("o.ppm") + " --save-recipe " +
                          path("saved.json") + " " + c.args,
                      &err),
                  2)
            << c.args;
        EXPECT_NE(err.find("pindle-batch: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
        // The first newline must be the last character, so there is exactly one line. An empty
        // message would also pass here, because 0 - 1 equals npos, so the check above on
        // "pindle-batch: " is what catches it.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_FALSE(fs::exists(path("o.ppm")));
        EXPECT_FALSE(fs::exists(path("saved.json")));
    }
}

// The manual's list of operations is the table's, in the table's order.
TEST(BatchManual, ListsTheTablesOperations) {
    std::ifstream in(PINDLE_BATCH_MAN_PAGE);
    ASSERT_TRUE(in) << PINDLE_BATCH_MAN_PAGE;
    std::vector<std::string> listed;
    bool inOperations = false;
    bool afterTp = false;
    for (std::string line; std::getline(in, line);) {
        // Each ".SH" line starts a section, so reading starts at ".SH OPERATIONS" and stops at the
        // next section.
        if (line.rfind(".SH", 0) == 0) inOperations = line == ".SH OPERATIONS";
        if (!inOperations) continue;
        // The line after a ".TP" holds the usage. Everything after its first space is kept with
        // the spaces taken out, so ".BI bulge: CX , CY , R , H" becomes "bulge:CX,CY,R,H".
        if (afterTp) {
            // ".BI bulge: CX , CY , R , H" or ".B sketch": the usage with the spaces taken out.
            std::string usage = line.substr(line.find(' ') + 1);
            std::erase(usage, ' ');
            listed.push_back(usage);
        }
        // This is set after the check above, so it applies only to the next line.
        afterTp = line == ".TP";
    }
    std::vector<std::string> expected;
    // Names and order must both match the effect table's usages.
    for (const Effect& effect : effects()) expected.push_back(batch::operationUsage(effect));
    EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace pindle

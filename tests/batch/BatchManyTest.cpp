// pindle-batch over many inputs (--to OUTDIR): names and places of the outputs, failures and
// the exit status, resumption, and an interrupted run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchInputs.h"
#include "batch/ProgressReport.h"
#include "picture/Picture.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

// Same as in the conversion tests: the size and seed fix the picture, which lets
// FormatsAndNamesOfOutputs compare an output with a fresh noise(64, 48, 1).
Picture noise(int w, int h, unsigned seed) {
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
    return p;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every regular file under `root`, relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> found;
    if (!fs::exists(root)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) found.insert(entry.path().lexically_relative(root).string());
    return found;
}

class BatchMany : public ::testing::Test {
  protected:
    // Builds a tree of four pictures in two levels and four formats, plus three files that must
    // not become outputs: one with a PNG signature and nothing valid after it, one that is not a
    // picture, and one whose name starts with a dot.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pindle-batch-many-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "photos" / "trip");
        batch::writePictureFile(path("photos/a.png"), noise(64, 48, 1));
        batch::writePictureFile(path("photos/b.bmp"), noise(50, 40, 2));
        batch::writePictureFile(path("photos/trip/c.ppm"), noise(40, 30, 3));
        batch::writePictureFile(path("photos/trip/d.jpg"), noise(40, 30, 4));
        // The valid signature makes this file count as failed, not as skipped.
        std::ofstream(path("photos/broken.png")) << "\x89PNG\r\n\x1a\n and then nothing";
        std::ofstream(path("photos/readme.txt")) << "not a picture";
        std::ofstream(path("photos/.hidden.png")) << "left out";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool in the test's folder; returns its exit status and its standard error.
    int run(const std::string& args, std::string* err = nullptr) const {
        // Running from the test's folder keeps the input paths relative, so their folders are kept
        // under OUT (photos/a.png becomes OUT/photos/a.png).
        const std::string command =
            "cd " + dir_.string() + " && " + PINDLE_BATCH + " " + args + " 2>stderr.txt >/dev/null";
        const int status = std::system(command.c_str());
        if (err) *err = readText(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(BatchMany, FolderRunWritesEveryPictureNamesTheBrokenOneAndExitsTwo) {
    std::string err;
    // Status 2 comes from the one broken file, even though the four pictures are written.
    EXPECT_EQ(run("--to OUT photos bulge:20,20,15,5 -j 2", &err), 2);
    EXPECT_EQ(filesUnder(dir_ / "OUT"),
              (std::set<std::string>{"photos/a.png", "photos/b.bmp", "photos/trip/c.ppm",
                                     "photos/trip/d.jpg"}));
    EXPECT_NE(err.find("photos/broken.png"), std::string::npos) << err;
    EXPECT_NE(err.find("photos/readme.txt: not a picture, skipped"), std::string::npos) << err;
    // Of the seven files, four are done, one is skipped and one fails; the hidden file is not
    // counted at all.
    EXPECT_NE(err.find("4 done, 1 not pictures (skipped), 1 failed"), std::string::npos) << err;
    EXPECT_EQ(err.find(".hidden"), std::string::npos) << err;

    // Each output is what a run over that one file makes.
    for (const std::string name : {"a.png", "b.bmp", "trip/c.ppm", "trip/d.jpg"}) {
        // The single run's output takes the input's ending, for example trip/c.ppm gives ".ppm",
        // then "ppm", then single.ppm, so both outputs have the same format and can be compared
        // byte for byte.
        ASSERT_EQ(run("photos/" + name + " single." +
                      fs::path(name).extension().string().substr(1) + " bulge:20,20,15,5"),
                  0);
        EXPECT_EQ(readText(dir_ / ("single" + fs::path(name).extension().string())),
                  readText(dir_ / "OUT" / "photos" / name))
            << name;
    }
}

TEST_F(BatchMany, SecondRunWritesNothingAndAChangedInputIsDoneAgain) {
    ASSERT_EQ(run("--to OUT photos/trip sketch"), 0);
    // The output's time is kept to show that the second run does not rewrite it.
    const auto firstWrite = fs::last_write_time(path("OUT/photos/trip/c.ppm"));
    std::string err;
    EXPECT_EQ(run("--to OUT photos/trip sketch", &err), 0);
    EXPECT_NE(err.find("0 done, 2 already done (skipped), 0 failed"), std::string::npos) << err;
    EXPECT_EQ(fs::last_write_time(path("OUT/photos/trip/c.ppm")), firstWrite);

    // An input changed after its output, or a recipe changed after both, is done again.
    fs::last_write_time(
        path("photos/trip/d.jpg"),
        fs::last_write_time(path("OUT/photos/trip/d.jpg")) + std::chrono::seconds(5));
    EXPECT_EQ(run("--to OUT photos/trip sketch", &err), 0);
    EXPECT_NE(err.find("1 done, 1 already done (skipped)"), std::string::npos) << err;
    // A recipe with no operations whose time is set an hour ahead is newer than every output, so
    // both trip files are done again.
    std::ofstream(path("r.json"))
        << R"({"format":"pindle-recipe","version":2,"units":"pixels","operations":[]})";
    fs::last_write_time(path("r.json"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(run("--to OUT photos/trip --recipe r.json sketch", &err), 0) << err;
    EXPECT_NE(err.find("2 done"), std::string::npos) << err;
}

TEST_F(BatchMany, FormatsAndNamesOfOutputs) {
    std::string err;
    EXPECT_EQ(run("--to OUT --format webp photos/a.png photos/trip/d.jpg", &err), 0) << err;
    EXPECT_EQ(filesUnder(dir_ / "OUT"),
              (std::set<std::string>{"photos/a.webp", "photos/trip/d.webp"}));
    // With no operation the WebP output reads back as exactly the seed-1 picture that was written.
    EXPECT_TRUE(batch::readPictureFile(path("OUT/photos/a.webp")) == noise(64, 48, 1));

    using batch::InputKind;
    using files::SaveFormat;
    struct Case {
        std::string name;
        InputKind kind;
        std::optional<SaveFormat> format;
        std::string output;
    };
    // Going by these cases, an ending the tool writes is kept as it is (even "JPG"), HEIC, TIFF
    // and a missing ending become .jpg, and --format replaces a picture's ending. Animations keep
    // .gif unless WebP is asked for (PNG is ignored), and a video keeps its name.
    const Case cases[] = {
        {"a/photo.JPG", InputKind::Picture, {}, "a/photo.JPG"},
        {"phone.heic", InputKind::Picture, {}, "phone.jpg"},
        {"scan.tif", InputKind::Picture, {}, "scan.jpg"},
        {"scan.tif", InputKind::Picture, SaveFormat::Png, "scan.png"},
        {"x.jpeg", InputKind::Picture, SaveFormat::Jpeg, "x.jpeg"},
        {"noending", InputKind::Picture, {}, "noending.jpg"},
        {"cat.gif", InputKind::Animation, {}, "cat.gif"},
        {"cat.gif", InputKind::Animation, SaveFormat::Webp, "cat.webp"},
        {"cat.gif", InputKind::Animation, SaveFormat::Png, "cat.gif"},
        {"clip.MOV", InputKind::Video, SaveFormat::Png, "clip.MOV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batch::outputName(c.name, c.kind, c.format), c.output) << c.name;

    // Relative paths keep their folders; absolute ones and those that climb keep their name.
    const std::pair<std::string, std::string> places[] = {
        {"photos/2024/a.jpg", "photos/2024/a.jpg"},
        {"./photos//a.jpg", "photos/a.jpg"},
        {"photos/", "photos"},
        {".", ""},
        {"/home/me/photos/", "photos"},
        {"../a.jpg", "a.jpg"},
        {"photos/../../x/b.png", "b.png"},
    };
    for (const auto& [input, place] : places)
        EXPECT_EQ(batch::outputPlace(input).string(), place) << input;
}

TEST_F(BatchMany, TwoInputsWithOneOutputAndBadArguments) {
    batch::writePictureFile(path("photos/a.jpg"), noise(8, 8, 5));
    std::string err;
    // With --format png both a.jpg and a.png map to OUT/photos/a.png; the second input is refused
    // by name, giving status 2.
    EXPECT_EQ(run("--to OUT --format png photos/a.jpg photos/a.png", &err), 2);
    EXPECT_NE(err.find("photos/a.png: its output OUT/photos/a.png is already the output of "
                       "photos/a.jpg"),
              std::string::npos)
        << err;

    // Each bad argument gives status 2 and a message naming the problem.
    const std::pair<std::string, std::string> cases[] = {
        {"--to OUT photos/missing.jpg", "photos/missing.jpg: no such file or folder"},
        {"--to OUT photos frobnicate", "unknown operation"},
        {"--to OUT -j 0 photos", "-j needs a whole number"},
        {"--to OUT --format gif photos", "--format takes jpeg, png, webp or bmp"},
        {"--to OUT photos --save-recipe r.json", "not with --to"},
        {"--to OUT", "no input"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(run(args, &err), 2) << args;
        EXPECT_NE(err.find(message), std::string::npos) << args << "\n" << err;
    }
}

TEST_F(BatchMany, UnwritableOutdirStopsBeforeAnything) {
    // A plain file named "taken" makes taken/OUT impossible to create; the missing "done" shows
    // that no summary and no work came before the refusal.
    std::ofstream(path("taken")) << "a file where the folder would go";
    std::string err;
    EXPECT_EQ(run("--to taken/OUT photos sketch", &err), 2);
    EXPECT_NE(err.find("cannot write in taken/OUT"), std::string::npos) << err;
    EXPECT_EQ(err.find("done"), std::string::npos) << err;
}

// A disk that fills up stops the run with a message; what is in OUTDIR is whole outputs only.
// The disk is a small memory file system in a mount namespace of the test's own (skipped
// where the machine does not allow one).
TEST_F(BatchMany, FullDiskStopsTheRunAndLeavesNoHalfWrittenFile) {
    // Each 400 × 400 BMP is 54 + 400 × 400 × 3 = 480 054 bytes; four take 1 920 216 bytes and five
    // 2 400 270, against 2 097 152 for the 2m tmpfs.
    fs::create_directories(dir_ / "big");
    for (int i = 0; i < 8; ++i)
        batch::writePictureFile(path("big/p" + std::to_string(i) + ".bmp"),
                                noise(400, 400, 30 + i));
    // A quick probe: where unshare cannot make a mount namespace, the test is skipped rather than
    // failed.
    if (std::system("unshare -m --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace here";
    const std::string disk = path("disk");
    fs::create_directories(disk);
    // Room for four of the eight outputs (480 054 bytes each).
    const int status = std::system(
        ("unshare -m --propagation private sh -c 'mount -t tmpfs -o size=2m tmpfs " + disk +
         " && cd " + dir_.string() + " && " + PINDLE_BATCH + " --to " + disk + "/OUT -j 2 big 2>" +
         path("stderr.txt") + "; echo $? >" + path("status.txt") + "; find " + disk +
         R"( -type f -printf "%P %s\\n" >)" + path("files.txt") + "'")
            .c_str());
    // This is the shell's status; the tool's own is read from status.txt.
    ASSERT_EQ(status, 0);
    const std::string err = readText(dir_ / "stderr.txt");
    EXPECT_EQ(readText(dir_ / "status.txt"), "2\n") << err;
    EXPECT_NE(err.find("pindle-batch: stopped (Cannot write " + disk + "/OUT/big/p"),
              std::string::npos)
        << err;
    const std::string files = readText(dir_ / "files.txt");
    std::istringstream lines(files);
    std::string name;
    long long size = 0;
    int whole = 0;
    while (lines >> name >> size) {
        // rfind with position 0 tests that the name starts with the prefix.
        EXPECT_EQ(name.rfind("OUT/big/p", 0), 0u) << files;  // no temporary file is left
        EXPECT_EQ(size, 480054) << name;
        ++whole;
    }
    // At least one output fits and fewer than all eight, so the disk really did fill during the
    // run.
    EXPECT_GE(whole, 1) << files;
    EXPECT_LT(whole, 8) << files;
}

// Whenever the run is interrupted, what is in OUTDIR is whole outputs only, and a second run
// finishes the rest.
TEST_F(BatchMany, InterruptedRunLeavesWholeOutputsAndResumes) {
    fs::create_directories(dir_ / "many");
    for (int i = 0; i < 12; ++i)
        batch::writePictureFile(path("many/p" + std::to_string(i) + ".png"),
                                noise(300, 200, 10 + i));
    // The child goes to the test's folder, silences standard error and replaces itself with the
    // tool; if exec fails it leaves with 127 at once, without returning into the test framework.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::chdir(dir_.c_str());
        std::freopen("/dev/null", "w", stderr);
        ::execl(PINDLE_BATCH, PINDLE_BATCH, "--to", "OUT", "-j", "2", "many", "sketch",
                "wave:10,10,5", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // Until the first output appears (or the run ends), then Ctrl-C.
    while (filesUnder(dir_ / "OUT").empty() && ::waitpid(child, nullptr, WNOHANG) == 0)
        ::usleep(1000);
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::set<std::string> written = filesUnder(dir_ / "OUT");
    // Each file left must be a finished output that reads as a picture.
    for (const std::string& name : written) {
        ASSERT_EQ(name.rfind("many/p", 0), 0u) << name;  // no temporary file is left
        EXPECT_NO_THROW(batch::readPictureFile(path("OUT/" + name))) << name;
    }
    std::string err;
    EXPECT_EQ(run("--to OUT many sketch wave:10,10,5", &err), 0);
    // The second run does only what is missing: if three outputs were whole, it reports "9 done".
    EXPECT_NE(err.find(std::to_string(12 - written.size()) + " done"), std::string::npos) << err;
    EXPECT_EQ(filesUnder(dir_ / "OUT").size(), 12u);
}

// The batch is a function of (file, recipe): GNU parallel spreads one command per file over
// hosts (here the local host, ":") and the outputs are the files of one run.
TEST_F(BatchMany, GnuParallelOverHostsWritesWhatOneRunWrites) {
    // A recipe in units relative to the picture's size, for pictures of every size.
    std::string err;
    // Saves a recipe in units relative to the picture's size, so the bulge fits pictures of any
    // size.
    ASSERT_EQ(run("photos/a.png x.png bulge:32,24,15,5 --save-recipe r.json --relative", &err), 0)
        << err;
    // One run over two files and a folder of two gives the four reference outputs in ONE.
    ASSERT_EQ(run("--to ONE --recipe r.json photos/a.png photos/b.bmp photos/trip", &err), 0)
        << err;
    // The same inputs, one job each, two at a time on the local host through --sshlogin.
    const int status = std::system(
        ("cd " + dir_.string() +
         " && printf '%s\\n' photos/a.png photos/b.bmp photos/trip/c.ppm photos/trip/d.jpg | "
         "parallel --will-cite --sshlogin 2/: --halt now,fail=1 " +
         std::string(PINDLE_BATCH) + " --to MANY -j 1 --recipe r.json {} 2>parallel.txt")
            .c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir_ / "parallel.txt");
    const std::set<std::string> one = filesUnder(dir_ / "ONE");
    ASSERT_EQ(one.size(), 4u);
    // Both runs must give the same names and the same bytes.
    EXPECT_EQ(filesUnder(dir_ / "MANY"), one);
    for (const std::string& name : one)
        EXPECT_EQ(readText(dir_ / "MANY" / name), readText(dir_ / "ONE" / name)) << name;
}

// barLine's arguments are done, total, elapsed time, unit name and terminal width. For 10 of 40
// after 5 seconds the rate is 10 / 5 = 2.0 per second, and 30 left at that rate gives 0:15. When
// all 40 are done, only the rate is shown, and every line stays shorter than the width.
TEST(ProgressBar, LineFitsAndCounts) {
    using batch::ProgressReport;
    EXPECT_EQ(ProgressReport::barLine(0, 40, std::chrono::seconds(0), "pictures", 80),
              "0/40 [>" + std::string(39, ' ') + "]");
    EXPECT_EQ(ProgressReport::barLine(10, 40, std::chrono::seconds(5), "pictures", 80),
              "10/40 [==========>" + std::string(29, ' ') + "] 2.0 pictures/s, 0:15 left");
    EXPECT_EQ(ProgressReport::barLine(40, 40, std::chrono::seconds(4), "pictures", 80),
              "40/40 [" + std::string(40, '=') + "] 10 pictures/s");
    for (const int width : {20, 40, 60})
        EXPECT_LE(
            ProgressReport::barLine(123456, 999999, std::chrono::hours(30), "frames", width).size(),
            static_cast<std::size_t>(width - 1));
}

}  // namespace
}  // namespace pindle

// The metafile helper process: whatever happens to it (a crash, a kill, a limit of memory or
// time) is a refusal of the file, with the reason, and the caller goes on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "FileTestSupport.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/MetafileHelper.h"
#include "files/PictureFiles.h"
#include "files/Readers.h"

extern char** environ;

namespace pindle {
namespace {

using namespace filetest;
using namespace std::chrono_literals;

class MetafileHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(files::metafileHelperPath().empty()) << "pindle-metafile is not built";
        slow_ = dir_ / "slow.wmf";
        writeBytes(slow_, slowWmfFile(1'000'000));
    }
    std::string failureText(const std::string& name, const std::string& reason) const {
        return std::string(files::kErrorNoPictureText) + "\n" + name + "\n" + reason;
    }
    TempDir dir_;
    std::string slow_;
};

TEST_F(MetafileHelper, DrawsWhatTheFileHolds) {
    // The pixels come back through the helper unchanged in place and colour.
    const std::string name = dir_ / "box.wmf";
    writeBytes(name, wmfFile(40, 30, 10, 5, 30, 25));
    const Picture p = files::readPictureFile(name);
    ASSERT_EQ(p.width(), 40);
    ASSERT_EQ(p.height(), 30);
    EXPECT_EQ(p.pixel(20, 15), kBlack);
    EXPECT_EQ(p.pixel(2, 2), kWhite);
    EXPECT_EQ(p.pixel(37, 27), kWhite);

    // A tall, narrow drawing, whose short rows travel gathered: every row in its place.
    const std::string tall = dir_ / "tall.wmf";
    writeBytes(tall, wmfFile(3, 2000, 0, 1234, 3, 2000));
    const Picture t = files::readPictureFile(tall);
    ASSERT_EQ(t.width(), 3);
    ASSERT_EQ(t.height(), 2000);
    for (int y : {0, 1, 1200, 1230}) EXPECT_EQ(t.pixel(1, y), kWhite) << y;
    for (int y : {1240, 1500, 1998, 1999}) EXPECT_EQ(t.pixel(1, y), kBlack) << y;
}

TEST_F(MetafileHelper, AHelperStoppedInTheMiddleOfAReadRefusesTheFile) {
    const struct {
        int signal;
        const char* reason;
    } cases[] = {{SIGSEGV, "the metafile reader stopped (signal 11)"},
                 {SIGKILL, "the metafile reader stopped (signal 9)"},
                 {SIGABRT, "the metafile reader stopped (signal 6)"}};
    for (const auto& c : cases) {
        auto open = std::async(std::launch::async, [&] { return files::openPictureFile(slow_); });
        const pid_t helper = metafileHelperOf(::getpid());
        ASSERT_NE(helper, 0);
        std::this_thread::sleep_for(200ms);  // into the drawing
        ::kill(helper, c.signal);
        const files::OpenResult result = open.get();
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.iconFailure);
        EXPECT_EQ(result.message, failureText(slow_, c.reason));
        EXPECT_TRUE(result.picture.isEmpty());
        // No helper is left behind.
        EXPECT_NE(::kill(helper, 0), 0);
    }
}

// An Open cancelled while the helper draws: the helper is stopped at once, not left to finish
// (or run out of time) on its own.
TEST_F(MetafileHelper, ADroppedReadStopsItsHelper) {
    std::atomic<bool> dropped = false;
    files::ReadLimits limits;
    limits.helper.dropped = &dropped;
    auto open =
        std::async(std::launch::async, [&] { return files::openPictureFile(slow_, limits); });
    const pid_t helper = metafileHelperOf(::getpid());
    ASSERT_NE(helper, 0);
    dropped = true;
    const files::OpenResult result = open.get();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, failureText(slow_, files::kReadDroppedText));
    EXPECT_NE(::kill(helper, 0), 0) << "the helper still runs";
}

TEST_F(MetafileHelper, LimitsOfTimeAndMemoryRefuseTheFile) {
    // A box of 8000 x 8000 units at 96 units per inch: 8000 x 8000 pixels, 256 MB to draw on.
    Bytes huge = wmfFile(96, 48, 10, 10, 40, 30);
    huge[10] = 8000 & 0xFF, huge[11] = 8000 >> 8;  // right
    huge[12] = 8000 & 0xFF, huge[13] = 8000 >> 8;  // bottom
    huge[14] = 96, huge[15] = 0;                   // units per inch
    const std::string hugeName = dir_ / "huge.wmf";
    writeBytes(hugeName, huge);

    files::ReadLimits wall;
    wall.helper.wallSeconds = 1;
    files::ReadLimits cpu;
    cpu.helper.cpuSeconds = 1;
    files::ReadLimits memory;
    memory.helper.memoryBytes = std::uint64_t{128} << 20;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an AddressSanitizer build of the helper has no memory limit";
#endif
    const struct {
        const char* what;
        std::string file;
        files::ReadLimits limits;
        const char* reason;
    } cases[] = {{"wall time", slow_, wall, "the metafile reader ran out of time"},
                 {"CPU time", slow_, cpu, "the metafile reader ran out of time"},
                 {"memory", hugeName, memory, "the metafile reader ran out of memory"}};
    for (const auto& c : cases) {
        const files::OpenResult result = files::openPictureFile(c.file, c.limits);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, failureText(c.file, c.reason)) << c.what;
    }
    // Within the same memory a small drawing is made: the limit refused the big one.
    const std::string small = dir_ / "small.wmf";
    writeBytes(small, wmfFile(40, 30, 10, 5, 30, 25));
    EXPECT_EQ(files::readPictureFile(small, memory).pixel(20, 15), kBlack);
}

TEST_F(MetafileHelper, AHeaderClaimingAHugeRecordCostsNothing) {
    // The header's largest record, in 16-bit words, claims 4 GB; the records are small.
    Bytes wmf = wmfFile(40, 30, 10, 5, 30, 25);
    for (int i = 0; i < 4; ++i)
        wmf[22 + 12 + i] = static_cast<std::uint8_t>(0x7FFFFFFFu >> (8 * i));
    const std::string name = dir_ / "claim.wmf";
    writeBytes(name, wmf);
    files::ReadLimits limits;
    limits.helper.memoryBytes = std::uint64_t{256} << 20;
    EXPECT_EQ(files::readPictureFile(name, limits).pixel(20, 15), kBlack);
}

// The metafile library's own fonts (Type 1 fonts of fonts-urw-base35) are hidden from the
// batch tool in a mount namespace of its own; the text is drawn all the same. Needs the
// right to make one (root here); skipped where it is missing.
TEST_F(MetafileHelper, TextNeedsNoFontOfTheMetafileLibrary) {
    if (runCommand("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespaces here";
    const std::string name = dir_ / "text.wmf";
    const std::string out = dir_ / "text.ppm";
    writeBytes(name, wmfTextFile());
    const std::string hide =
        "for d in /usr/share/fonts/type1 /usr/share/fonts/opentype; do "
        "[ -d $d ] && mount -t tmpfs none $d; done; ";
    ASSERT_EQ(runCommand("unshare -m sh -c '" + hide + PINDLE_BATCH + " " + name + " " + out +
                         " zoomout zoomin' >/dev/null 2>&1"),
              0);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(MetafileHelper, TheHelperGetsNoDescriptorOfOurs) {
    // A descriptor we hold open (and do not mark close-on-exec) is not in the helper.
    const int ours = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(ours, 3);
    auto open = std::async(std::launch::async, [&] { return files::openPictureFile(slow_); });
    const pid_t helper = metafileHelperOf(::getpid());
    ASSERT_NE(helper, 0);
    std::this_thread::sleep_for(200ms);
    std::vector<int> descriptors;
    if (DIR* fds = ::opendir(("/proc/" + std::to_string(helper) + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(fds))
            if (entry->d_name[0] != '.') descriptors.push_back(std::atoi(entry->d_name));
        ::closedir(fds);
    }
    ::kill(helper, SIGKILL);
    open.get();
    ::close(ours);
    for (int fd : descriptors) EXPECT_LE(fd, 2) << "descriptor " << fd << " reached the helper";
    EXPECT_FALSE(descriptors.empty());
}

TEST_F(MetafileHelper, TheBatchToolNamesTheFileWhenItsHelperIsKilled) {
    const std::string err = dir_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string out = dir_ / "out.bmp";
    const char* argv[] = {PINDLE_BATCH, slow_.c_str(), out.c_str(), "zoomin", nullptr};
    pid_t batch = 0;
    ASSERT_EQ(
        ::posix_spawn(&batch, PINDLE_BATCH, &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    const pid_t helper = metafileHelperOf(batch);
    if (helper != 0) {
        std::this_thread::sleep_for(200ms);
        ::kill(helper, SIGKILL);
    }
    int status = 0;
    ::waitpid(batch, &status, 0);
    ASSERT_NE(helper, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const Bytes text = readBytes(err);
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "pindle-batch: " + slow_ + ": the metafile reader stopped (signal 9)\n");
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace pindle

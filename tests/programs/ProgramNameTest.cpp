// Both programs run under their own names: ps, top and pgrep show the name the kernel keeps
// in /proc/PID/comm, which a program that executes itself again would lose.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string commandName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

pid_t start(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Quiet: the window program may say things about the offscreen platform.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A one-pixel 24-bit BMP, which both programs read.
fs::path onePixelBmp(const fs::path& folder) {
    const std::uint8_t bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,  54, 0,  0, 0,  40,
                                  0,   0,   0,  1, 0, 0, 0, 1, 0, 0,  0,  1,  0, 24, 0,
                                  0,   0,   0,  0, 4, 0, 0, 0, 0, 0,  0,  0,  0, 0,  0,
                                  0,   0,   0,  0, 0, 0, 0, 0, 0, 10, 20, 30, 0};
    const fs::path file = folder / "pixel.bmp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    return file;
}

class ProgramNames : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pindle-names-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(ProgramNames, BatchToolRunsAsPindleBatch) {
    const fs::path in = onePixelBmp(folder_);
    const pid_t pid = start({PINDLE_BATCH, in.string(), (folder_ / "out.bmp").string()});
    ASSERT_GT(pid, 0);
    // Once it has ended, but before it is reaped: its name is the last it had.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    const std::string name = commandName(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(name, "pindle-batch");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ProgramNames, WindowProgramRunsAsPindle) {
    const fs::path file = onePixelBmp(folder_);
    // The program opens its file once its windows are up: well past its own start.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    const pid_t pid = start({PINDLE_PROGRAM, file.string()});
    ASSERT_GT(pid, 0);
    pollfd opened{watch, POLLIN, 0};
    // Only a guard against a program that never opens it; it opens it within a second.
    const int ready = poll(&opened, 1, 120000);
    const std::string name = commandName(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(watch);
    ASSERT_EQ(ready, 1) << "the program never opened its file";
    EXPECT_EQ(name, "pindle");
}

}  // namespace

// pindle-batch over animations (and videos): every frame edited, frames and times kept,
// damaged files refused with one line while the other inputs are still done.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/AnimationReader.h"
#include "files/AnimationWriter.h"
#include "picture/Picture.h"
#include "warp/Bulge.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Frames of gradients that move, so that a bulge changes each of them.
files::Animation movingGradient(int frames) {
    files::Animation animation;
    animation.loopCount = 0;
    for (int i = 0; i < frames; ++i) {
        Picture p(48, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) p.setPixel(x, y, rgb((x * 5 + i * 16) & 0xF0, y * 6, 80));
        animation.frames.push_back({p, 30 + 20 * i});
    }
    return animation;
}

class BatchMedia : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pindle-batch-media-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    int run(const std::string& args, std::string* err = nullptr) const {
        const std::string command =
            "cd " + dir_.string() + " && " + PINDLE_BATCH + " " + args + " 2>stderr.txt >/dev/null";
        const int status = std::system(command.c_str());
        if (err) *err = readText(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(BatchMedia, AnimatedGifBecomesAnimatedWebpWithEveryFrameEditedAndItsTime) {
    const files::Animation original = movingGradient(4);
    files::AnimationOptions lossless;
    lossless.lossless = true;
    files::writeAnimationFile(path("in.gif"), original, lossless);
    const files::Animation in = files::readAnimationFile(path("in.gif"));
    std::string err;
    ASSERT_EQ(run("in.gif out.webp bulge:24,20,15,8", &err), 0) << err;
    const files::Animation out = files::readAnimationFile(path("out.webp"));
    ASSERT_EQ(out.frames.size(), in.frames.size());
    EXPECT_EQ(out.loopCount, in.loopCount);
    for (std::size_t i = 0; i < in.frames.size(); ++i) {
        Picture expected = in.frames[i].picture;
        NoProgress progress;
        Sphericalpengzhang(expected, 24, 20, 15, 8, progress).commitInto(expected);
        EXPECT_TRUE(out.frames[i].picture == expected) << i;  // lossless: exactly
        EXPECT_EQ(out.frames[i].durationMs, original.frames[i].durationMs) << i;
    }
    // And back to an animated GIF.
    ASSERT_EQ(run("out.webp back.gif", &err), 0) << err;
    EXPECT_EQ(files::readAnimationFile(path("back.gif")).frames.size(), in.frames.size());
}

TEST_F(BatchMedia, FolderRunKeepsAnimationsAndRefusesADamagedOneWithOneLine) {
    fs::create_directories(dir_ / "clips");
    files::writeAnimationFile(path("clips/a.gif"), movingGradient(3));
    files::writeAnimationFile(path("clips/b.webp"), movingGradient(5));
    const std::string whole = readText(dir_ / "clips/a.gif");
    std::ofstream(path("clips/cut.gif")) << whole.substr(0, whole.size() / 2);
    std::string err;
    EXPECT_EQ(run("--to OUT clips sketch", &err), 2);
    EXPECT_EQ(files::readAnimationFile(path("OUT/clips/a.gif")).frames.size(), 3u);
    EXPECT_EQ(files::readAnimationFile(path("OUT/clips/b.webp")).frames.size(), 5u);
    EXPECT_FALSE(fs::exists(path("OUT/clips/cut.gif")));
    EXPECT_NE(err.find("2 done, 1 failed"), std::string::npos) << err;
    EXPECT_NE(err.find("  failed: clips/cut.gif: Damaged GIF file"), std::string::npos) << err;
}

}  // namespace
}  // namespace pindle

// pindle-batch over animations (and videos): every frame edited, frames and times kept,
// damaged files refused with one line while the other inputs are still done.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/FaceFollowing.h"
#include "batch/Operations.h"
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

    // The standard output of a shell command run in the test's folder.
    std::string output(const std::string& command) const {
        std::string text;
        if (std::FILE* pipe = ::popen(("cd " + dir_.string() + " && " + command).c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }

    // A two-second clip at 15 frames a second of the corpus's portrait moving across the
    // frame, with a 440 Hz tone as sound, as phones write them (H.264 and AAC in MP4).
    void makeClip(const std::string& name) const {
        const std::string portrait = std::string(PINDLE_CORPUS_DEFAULT) + "/faces/astronaut.png";
        ASSERT_EQ(std::system(("cd " + dir_.string() +
                               " && ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -i " +
                               portrait +
                               " -f lavfi -i sine=frequency=440:duration=2 -filter_complex "
                               "\"[0:v]scale=640:640,crop=480:360:x='80+40*t':y=100,"
                               "format=yuv420p[v]\" -map [v] -map 1:a -r 15 -t 2 -c:v libx264 "
                               "-preset veryfast -c:a aac -shortest " +
                               name)
                                  .c_str()),
                  0);
    }

    // What ffprobe says of each stream: "codec frames duration" lines.
    std::string streams(const std::string& file) const {
        return output(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_name,nb_read_frames,duration -of csv=p=0 " +
            file);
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

// A face that stays still stays still: the follower settles within a few frames (its first
// search's points smoothed toward those it finds again), then the caricature is the same in
// every frame.
TEST(FaceFollowing, AStillFaceIsCaricaturedAlikeOnceSettled) {
    const Picture portrait =
        batch::readPictureFile(std::string(PINDLE_CORPUS_DEFAULT) + "/faces/astronaut.png");
    batch::Edits edits;
    edits.steps.push_back(batch::parseOperation("face:preset=caricature"));
    std::vector<std::string> notes;
    batch::FollowingEditor editor(edits, [&](const std::string& text) { notes.push_back(text); });
    std::vector<Picture> frames;
    for (int i = 0; i < 15; ++i) frames.push_back(editor.edit(portrait, i, i / 15.0));
    EXPECT_FALSE(frames[0] == portrait);
    for (std::size_t i = 6; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i] == frames[i - 1]) << "frame " << i;
    EXPECT_TRUE(notes.empty());
}

TEST_F(BatchMedia, VideoKeepsItsFramesTimesAndSoundWithTheFaceCaricatured) {
    makeClip("clip.mp4");
    std::string err;
    ASSERT_EQ(run("clip.mp4 out.mp4 face:preset=caricature", &err), 0) << err;
    EXPECT_EQ(err, "");
    // As many frames, the same duration, the same sound.
    EXPECT_EQ(streams("out.mp4"), "h264,2.000000,30\naac,2.000000,87\n");
    EXPECT_EQ(streams("clip.mp4"), streams("out.mp4"));
    auto soundOf = [&](const std::string& file) {
        return output("ffmpeg -nostdin -v error -i " + file + " -map 0:a -c copy -f md5 -");
    };
    EXPECT_EQ(soundOf("out.mp4"), soundOf("clip.mp4"));
    auto framesTimes = [&](const std::string& file) {
        return output(
            "ffprobe -v error -select_streams v -show_entries frame=pts_time -of "
            "csv=p=0 " +
            file);
    };
    EXPECT_EQ(framesTimes("out.mp4"), framesTimes("clip.mp4"));
    // The face changed: the first frames differ beyond what the encoder would change.
    const std::string difference = output(
        "ffmpeg -nostdin -i clip.mp4 -i out.mp4 -filter_complex \"[0:v][1:v]psnr\" -f "
        "null - 2>&1 | grep -o 'average:[0-9.]*'");
    const std::size_t at = difference.find("average:");
    ASSERT_NE(at, std::string::npos) << difference;
    EXPECT_LT(std::stod(difference.substr(at + 8)), 35.0) << difference;
}

TEST_F(BatchMedia, CutOrHostileVideosAreRefusedWithOneLineAndTheOthersDone) {
    fs::create_directories(dir_ / "in");
    makeClip("in/whole.mp4");
    const std::string whole = readText(dir_ / "in/whole.mp4");
    std::ofstream(path("in/cut.mp4")) << whole.substr(0, whole.size() * 2 / 3);
    // With its index first, a cut file opens and ends early.
    ASSERT_EQ(std::system(("cd " + dir_.string() +
                           " && ffmpeg -nostdin -v error -i in/whole.mp4 -c copy -movflags "
                           "+faststart fast.mp4")
                              .c_str()),
              0);
    const std::string fast = readText(dir_ / "fast.mp4");
    std::ofstream(path("in/cut-fast.mp4")) << fast.substr(0, fast.size() * 2 / 3);
    std::string junk(20000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(path("in/junk.mkv")) << junk;
    std::string err;
    EXPECT_EQ(run("--to OUT in sketch", &err), 2) << err;
    EXPECT_EQ(streams("OUT/in/whole.mp4"), streams("in/whole.mp4"));
    EXPECT_FALSE(fs::exists(path("OUT/in/cut.mp4")));
    EXPECT_FALSE(fs::exists(path("OUT/in/junk.mkv")));
    EXPECT_NE(err.find("1 done, 3 failed"), std::string::npos) << err;
    EXPECT_NE(err.find("  failed: in/cut-fast.mp4: the video is cut short: "), std::string::npos)
        << err;
    EXPECT_NE(err.find("  failed: in/cut.mp4: "), std::string::npos) << err;
    EXPECT_NE(err.find("  failed: in/junk.mkv: "), std::string::npos) << err;
    // Nothing is left of the refused ones, not even a temporary file.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "OUT"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // Alone, a cut video exits with status 2 and one line naming it.
    EXPECT_EQ(run("in/cut.mp4 cut-out.mp4 sketch", &err), 2);
    EXPECT_EQ(err.rfind("pindle-batch: in/cut.mp4: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(path("cut-out.mp4")));
}

}  // namespace
}  // namespace pindle

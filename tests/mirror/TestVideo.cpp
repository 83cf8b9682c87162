/*
 * Makes and reads back the test videos by running the ffmpeg program through a pipe.
 * makePortraitVideo places the portrait in each frame at the Placement from the plan's path, or
 * from testPath, and streams raw RGB rows into ffmpeg. readVideoFrames streams a file's decoded
 * RGB back into Pictures the same way. placedFace applies the same arithmetic to marked points,
 * and TemporaryFolder holds the files and deletes them with the folder.
 */
#include "TestVideo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "../faces/FaceTestSupport.h"

namespace pindle::mirrortest {

faces::Face placedFace(const faces::Face& marked, const Placement& placement) {
    // Only the points move: with scale 1.2 and left 60, a portrait point at x 100 lands at 60 +
    // 120 = 180.
    faces::Face f = marked;
    // placedInFrame maps portrait point p (continuous) to left + scale * p.
    for (faces::Point& p : f.points)
        p = {placement.left + placement.scale * p.x, placement.top + placement.scale * p.y};
    return f;
}

Placement testPath(int i, double rate, int width, int height) {
    const double t = i / rate;
    // The eyes' midpoint of the portrait lies near (225, 103).
    const double startX = 0.3 * width, endX = 0.65 * width;
    const double startY = 0.4 * height, endY = 0.5 * height;
    const double startScale = 1.2, endScale = 1.6;
    // Times before 1 s give u 0 and times past 3 s give u 1, so the portrait is still before and
    // after the move. At 30 frames a second, frame 60 is t 2, u 0.5, eased 0.5 and scale 1.4.
    const double u = std::clamp(t - 1.0, 0.0, 2.0) / 2.0;
    const double eased = (1 - std::cos(std::numbers::pi * u)) / 2;
    const double scale = startScale + (endScale - startScale) * eased;
    const double x = startX + (endX - startX) * eased;
    const double y = startY + (endY - startY) * eased;
    // Subtracting the scaled eye midpoint puts the eyes at (x, y). For 960 x 540 at eased 0.5, x
    // 456 gives left lround(456 - 315) = 141.
    return {scale, static_cast<int>(std::lround(x - 225 * scale)),
            static_cast<int>(std::lround(y - 103 * scale))};
}

bool makePortraitVideo(const fs::path& file, const VideoPlan& plan) {
    const Picture portrait = facetest::astronaut().picture;
    const std::string command =
        "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(plan.width) +
        "x" + std::to_string(plan.height) + " -r " + std::to_string(plan.rate) +
        " -i - -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run ffmpeg";
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(plan.width) * 3);
    for (int i = 0; i < plan.frames; ++i) {
        const Placement p =
            plan.path ? plan.path(i) : testPath(i, plan.rate, plan.width, plan.height);
        const Picture frame =
            facetest::placedInFrame(portrait, p.scale, p.left, p.top, plan.width, plan.height);
        for (int y = 0; y < plan.height; ++y) {
            frame.readRow(y, 0, plan.width, row.data());
            std::fwrite(row.data(), 1, row.size(), pipe);
        }
    }
    const int status = pclose(pipe);
    if (status != 0) ADD_FAILURE() << "ffmpeg failed: " << command;
    return status == 0 && fs::is_regular_file(file);
}

std::vector<Picture> readVideoFrames(const fs::path& file, int width, int height) {
    const std::string command =
        "ffmpeg -loglevel error -i '" + file.string() + "' -f rawvideo -pix_fmt rgb24 -";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<Picture> frames;
    if (pipe == nullptr) return frames;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    // A short read ends the loop, so a partial last frame is dropped. Width and height must be the
    // video's own, or the frames split in the wrong places.
    while (std::fread(bytes.data(), 1, bytes.size(), pipe) == bytes.size()) {
        Picture frame(width, height);
        for (int y = 0; y < height; ++y)
            frame.writeRow(y, 0, width, bytes.data() + static_cast<std::size_t>(y) * width * 3);
        frames.push_back(std::move(frame));
    }
    pclose(pipe);
    return frames;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "pindle-mirror-XXXXXX").string();
    // mkdtemp replaces the trailing X characters of the buffer in place, so path_ takes the
    // created name.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace pindle::mirrortest

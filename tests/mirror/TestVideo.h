// Short videos made in the tests from the corpus portrait with the ffmpeg program: the
// portrait moved and zoomed across a grey frame along a known path, so that the tests know
// where its marked points are in every frame. Nothing is committed; the files go to a
// temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "faces/Face.h"
#include "picture/Picture.h"

namespace pindle::mirrortest {

namespace fs = std::filesystem;

// Where the portrait lies in a frame: scaled by `scale`, its top left corner at (left, top).
struct Placement {
    double scale = 1;
    int left = 0, top = 0;
};

// The marked face of the portrait as it lies in a frame.
faces::Face placedFace(const faces::Face& marked, const Placement& placement);

// The path used by the tests, for frame `i` at `rate` frames a second in a frame of `width`
// x `height`: still for the first second, then moved across and zoomed in for two seconds,
// starting and ending slowly as a person moves.
Placement testPath(int i, double rate, int width, int height);

struct VideoPlan {
    int width = 960, height = 540;
    double rate = 30;
    int frames = 90;
    std::function<Placement(int)> path;  // testPath by default
};

// The portrait along the path written as H.264 in MP4 to `file`. Returns false (and says why
// through the test framework) when ffmpeg fails.
bool makePortraitVideo(const fs::path& file, const VideoPlan& plan);

// The frames of a video file, decoded by ffmpeg to 24-bit pictures.
std::vector<Picture> readVideoFrames(const fs::path& file, int width, int height);

// A folder of its own under the system's temporary folder, removed on destruction.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace pindle::mirrortest

// Following faces through the frames of a video or a camera: a full search only where it is
// needed (no face followed, or now and then for faces that came in), each followed face found
// again near where it was by the detector's second pass alone, its points smoothed with the
// One Euro filter. Each face keeps its id while it is followed.
#pragma once

#include <filesystem>
#include <vector>

#include "faces/Detector.h"
#include "faces/Face.h"
#include "faces/OneEuroFilter.h"
#include "picture/Picture.h"

namespace pindle::faces {

struct TrackedFace {
    int id = 0;  // 1, 2, ... in the order the faces came in; never reused by one tracker
    Face face;   // smoothed points and box, in the frame's pixels
};

struct TrackerSettings {
    // Seconds between full searches for new faces while faces are followed, and while none is.
    double searchInterval = 1.0;
    double searchIntervalWithoutFaces = 0.2;
    // Frames a followed face may go unconfirmed (carried at its last place) before it is let go.
    int missesAllowed = 2;
    // The guide moves when the face as shown moved or grew by this share of its eye distance.
    double guideStep = 0.02;
    // The smoothing. The speed is the eyes' (the first four values smoothed; the ears' points
    // tremble more), in eye distances per second: at 2 eye distances a second the cutoff is
    // 41 Hz, and a moving face lags by under 1 % of its eye distance once its speed is known;
    // a still face's points are smoothed at 1 Hz.
    OneEuroSettings smoothing{
        .minimumCutoff = 1.0, .speedCoefficient = 20.0, .derivativeCutoff = 3.0, .speedValues = 4};
};

class FaceTracker {
  public:
    explicit FaceTracker(std::filesystem::path modelFolder, TrackerSettings settings = {});

    // The faces of the next frame, shown at `seconds` (the frame's time in the video or since
    // the camera started). A time not after the last frame's, or a frame of another size, is a
    // new start: every face is let go. Sorted by id. Throws ModelError when the networks cannot
    // be read. The same frames at the same times always give the same faces.
    const std::vector<TrackedFace>& update(const Picture& frame, double seconds);

    // Lets go of every face; the next update searches.
    void reset();

    const std::vector<TrackedFace>& faces() const { return faces_; }
    // How many full searches ran since the tracker was made (refinements are not counted).
    int searches() const { return searches_; }

  private:
    struct Track {
        TrackedFace shown;
        Face raw;                // the last face the networks confirmed, unsmoothed
        Face guide;              // where the face is looked for in the next frame
        double widthPerEye = 0;  // the box's size in eye distances, from the search that found it
        double heightPerEye = 0;
        int misses = 0;
        OneEuroFilter filter;
    };

    void follow(const Picture& frame);
    void search(const Picture& frame);
    void smooth(Track& track, double seconds);
    // The guide for the next frame: kept while the face as shown stays near it, so that a
    // still face is looked for in the very same square and the network sees the same pixels.
    void moveGuide(Track& track) const;

    Detector detector_;
    TrackerSettings settings_;
    std::vector<Track> tracks_;
    std::vector<TrackedFace> faces_;
    int nextId_ = 1;
    int searches_ = 0;
    bool started_ = false;
    double lastSeconds_ = 0;
    double lastSearch_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace pindle::faces

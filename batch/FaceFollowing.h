// The face caricature on a video: the faces followed from frame to frame (FaceTracker, its
// points smoothed so that a still face does not tremble) instead of searched in every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/PictureJob.h"
#include "faces/FaceAdjustments.h"
#include "faces/FaceTracker.h"
#include "video/VideoEdit.h"

namespace pindle::batch {

// Applies the run's edits to each frame in order: the operations before a face operation
// through a session as for pictures, each face operation on the faces the tracker follows in
// the frame as the edits before it left it. One editor per video, frames in their order.
class FollowingEditor : public video::FrameEditor {
  public:
    FollowingEditor(const Edits& edits, std::function<void(const std::string&)> note);
    ~FollowingEditor() override;
    Picture edit(Picture frame, std::int64_t index, double seconds) override;

  private:
    struct Segment {
        std::unique_ptr<Edits> edits;  // operations through a session
        std::unique_ptr<PictureJob> job;
        std::optional<faces::FaceSliders> face;  // or the face caricature
    };
    std::vector<Segment> segments_;
    faces::FaceTracker tracker_;
    std::function<void(const std::string&)> note_;
};

}  // namespace pindle::batch

/*
 * Splits the run's edits into segments once, when the editor is built, and replays them on every
 * video frame. Each stretch of operations other than the face effect becomes a segment with its
 * own PictureJob, and each face operation becomes a segment holding its sliders. For each frame,
 * edit runs the segments in order, asks the tracker for faces at the first face segment only, and
 * applies every face segment to those faces. The tracker keeps state between calls, so one editor
 * must see a video's frames in their order.
 */
#include "batch/FaceFollowing.h"

#include <cstring>

#include "faces/ModelFolder.h"

namespace pindle::batch {

namespace {

bool isFace(const Operation& step) {
    return step.effect != nullptr && std::strcmp(step.effect->name, "face") == 0;
}

// The face effect's arguments are its sliders in the table's order.
faces::FaceSliders slidersOf(const std::vector<int>& values) {
    faces::FaceSliders sliders;
    int* parts[] = {&sliders.eyes, &sliders.nose,  &sliders.mouth,
                    &sliders.chin, &sliders.width, &sliders.forehead};
    // Values past the six sliders are ignored, and missing ones leave that member as a default
    // FaceSliders has it.
    for (std::size_t i = 0; i < std::size(parts) && i < values.size(); ++i) *parts[i] = values[i];
    return sliders;
}

}  // namespace

FollowingEditor::FollowingEditor(const Edits& edits, std::function<void(const std::string&)> note)
    : tracker_(faces::modelFolderOfThisProgram()), note_(std::move(note)) {
    // Only this first plain segment carries the recipe, so the recipe runs once a frame, before
    // any face operation; the segments made after it start without one.
    auto plain = std::make_unique<Edits>();
    plain->recipe = edits.recipe;
    plain->recipePlace = edits.recipePlace;
    auto closePlain = [&] {
        // When there is nothing to run, no segment is made: for example, two face operations in a
        // row, or a face operation first with no recipe.
        if (plain->empty()) return;
        Segment segment;
        // PictureJob keeps a reference to its Edits, so they live on the heap and the segment
        // takes the pointer; moving the segment into the vector leaves the Edits where the job
        // points.
        segment.job = std::make_unique<PictureJob>(*plain, note_);
        segment.edits = std::move(plain);
        segments_.push_back(std::move(segment));
        plain = std::make_unique<Edits>();
    };
    for (const Operation& step : edits.steps) {
        if (!isFace(step)) {
            plain->steps.push_back(step);
            continue;
        }
        closePlain();
        Segment segment;
        segment.face = slidersOf(step.arguments);
        segments_.push_back(std::move(segment));
    }
    closePlain();
}

FollowingEditor::~FollowingEditor() = default;

// The frame's index is not needed; the tracker is given the time in seconds.
Picture FollowingEditor::edit(Picture frame, std::int64_t, double seconds) {
    bool followed = false;
    std::vector<faces::Face> found;
    for (Segment& segment : segments_) {
        if (segment.job) {
            frame = segment.job->run(std::move(frame));
            continue;
        }
        // The faces are followed once a frame, where the first face operation finds it.
        if (!followed) {
            for (const faces::TrackedFace& tracked : tracker_.update(frame, seconds))
                found.push_back(tracked.face);
            followed = true;
        }
        // The note is sent for every face segment on every frame without a face.
        if (found.empty()) {
            if (note_) note_("face: no face found in some frames, they are left as they are");
            continue;
        }
        // On a copy: a failing effect leaves the frame as it was.
        Picture edited = frame;
        faces::applyFaceAdjustments(edited, found, *segment.face);
        frame = std::move(edited);
    }
    return frame;
}

}  // namespace pindle::batch

// The mirror's work on one frame, without windows or media: the faces followed, the face
// sliders and the placed click effects turned into edits of the effect table and applied, as
// the session applies them, so that a snapshot's recipe replays exactly.
#pragma once

#include <filesystem>
#include <vector>

#include "faces/FaceTracker.h"
#include "mirror/LiveSettings.h"
#include "picture/Picture.h"
#include "session/Edit.h"

namespace pindle::mirror {

class MirrorPipeline {
  public:
    explicit MirrorPipeline(std::filesystem::path modelFolder);

    // The next frame as shown (already turned left-right when the mirror is), at `seconds`:
    // the faces followed, the live settings applied. Returns the caricatured frame. Throws
    // the effects' errors and faces::ModelError; the last good frame stays then.
    const Picture& process(Picture frame, double seconds);

    LiveSettings& settings() { return settings_; }
    const LiveSettings& settings() const { return settings_; }

    // Places a click effect at (x, y) of the frame: on the face under it (the nearest whose
    // box holds the point), else fixed in the frame.
    void place(const std::string& effect, int x, int y, int radius, int depth);

    // The last frame as it came, as shown, and the edits that made the one from the other.
    const Picture& raw() const { return raw_; }
    const Picture& shown() const { return shown_; }
    const std::vector<Edit>& edits() const { return edits_; }
    const std::vector<faces::TrackedFace>& faces() const { return faces_; }

    // Lets go of the faces (another source, a jump in time) and of the effects placed on them.
    void restart();

  private:
    std::vector<Edit> editsFor(int width, int height) const;

    faces::FaceTracker tracker_;
    LiveSettings settings_;
    Picture raw_;
    Picture shown_;
    std::vector<Edit> edits_;
    std::vector<faces::TrackedFace> faces_;
};

// The edits for these faces and settings: the sliders' effects face after face (by id), then
// the placed effects in the order they were placed, those on a face gone left out; edits
// whose numbers do not fit the effect (a radius beyond its range) are left out too.
std::vector<Edit> liveEdits(const std::vector<faces::TrackedFace>& faces,
                            const LiveSettings& settings);

// Runs the edits on the picture, one after the other, as the session does.
void applyEdits(Picture& picture, const std::vector<Edit>& edits);

}  // namespace pindle::mirror

#pragma once

#include <vector>

#include "faces/FaceAdjustments.h"
#include "picture/Picture.h"

namespace pindle::faces {

// Slider previews for the face page: the picture as it was on entering the page and the
// pictures after each application of the last preview, so that moving a slider redoes only
// the applications from the first one that changed (the face width, applied last, redoes one
// effect). The pictures share their storage with the entered one except where the effects
// wrote. Every preview is identical to applyFaceAdjustments on a copy of the entered picture.
class FacePreview {
  public:
    FacePreview(Picture entered, std::vector<Face> faces);

    // The entered picture with the sliders' adjustments to every face. Throws ArithmeticError
    // as the effects do; the previews made before stay valid.
    const Picture& update(const FaceSliders& sliders);

    const Picture& entered() const { return entered_; }
    const std::vector<Face>& faces() const { return faces_; }
    // The applications of the last preview, face after face, in the order they were made.
    const std::vector<EffectApplication>& applications() const { return done_; }

  private:
    Picture entered_;
    std::vector<Face> faces_;
    std::vector<EffectApplication> done_;
    std::vector<Picture> after_;  // after_[i]: the picture after done_[0] .. done_[i]
};

}  // namespace pindle::faces

/*
 * Keeps the picture after each effect application, so a slider change redoes work only from the
 * first application that differs.
 */
#include "faces/FacePreview.h"

#include <utility>

namespace pindle::faces {

FacePreview::FacePreview(Picture entered, std::vector<Face> faces)
    : entered_(std::move(entered)), faces_(std::move(faces)) {}

const Picture& FacePreview::update(const FaceSliders& sliders) {
    std::vector<EffectApplication> wanted;
    for (const Face& face : faces_)
        for (const EffectApplication& a : faceAdjustments(face, sliders)) wanted.push_back(a);
    // Counts the leading applications equal to the last preview's; their pictures are reused.
    std::size_t same = 0;
    while (same < wanted.size() && same < done_.size() && wanted[same] == done_[same]) ++same;
    done_.resize(same);
    after_.resize(same);
    NoProgress progress;
    for (std::size_t i = same; i < wanted.size(); ++i) {
        Picture next = i == 0 ? entered_ : after_[i - 1];
        // If this throws, done_ and after_ stay matched, holding only the finished steps.
        applyEffect(next, wanted[i], progress);
        done_.push_back(wanted[i]);
        after_.push_back(std::move(next));
    }
    return after_.empty() ? entered_ : after_.back();
}

}  // namespace pindle::faces

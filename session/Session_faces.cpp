// The face page's state: the faces found, the one chosen, and the sliders' preview, which is
// a pending edit like the sketch.
#include "faces/ModelFolder.h"
#include "session/Session.h"

namespace pindle {

int Session::findFaces() {
    if (!detector_)
        detector_ = std::make_unique<faces::Detector>(faces::modelFolderOfThisProgram());
    faces_ = detector_->detect(picture_);
    chosenFace_ = -1;
    faceSliders_ = {};
    startFacePreview();
    emit facesChanged();
    return int(faces_.size());
}

void Session::startFacePreview() {
    std::vector<faces::Face> chosen = faces_;
    if (chosenFace_ >= 0) chosen = {faces_[std::size_t(chosenFace_)]};
    const Picture& base = facePreview_ ? facePreview_->entered() : picture_;
    facePreview_ = std::make_unique<faces::FacePreview>(base, std::move(chosen));
}

// The picture the preview started from may have changed meanwhile (Undo, Redo, a zoom): the
// faces are then looked for again in the picture as it is.
void Session::previewFaces(const faces::FaceSliders& sliders) {
    faceSliders_ = sliders;
    if (!facePreview_) return;
    const bool ours = picture_ == facePreview_->entered() ||
                      (!facePreview_->applications().empty() && hasPendingEdit());
    if (!ours) findFaces();
    const Picture& preview = facePreview_->update(sliders);
    setPicture(preview);
    if (picture_ == facePreview_->entered())
        dropPendingEdit();
    else
        pendingEditChanged();
}

void Session::applyFaces() {
    commitPendingEdit();
    faceSliders_ = {};
}

void Session::settleFacePreview() {
    if (!facePreview_ || facePreview_->applications().empty() ||
        picture_ == facePreview_->entered())
        return;
    for (const faces::EffectApplication& a : facePreview_->applications()) {
        if (const Effect* effect = findEffect(faces::operationName(a.kind))) {
            const int arguments[] = {a.x, a.y, a.radius, a.depth};
            recipeRecorder_.applied(*effect, arguments, picture_.width(), picture_.height());
        }
    }
    // The adjusted picture is where the next adjustment starts.
    facePreview_ = std::make_unique<faces::FacePreview>(picture_, facePreview_->faces());
}

void Session::cancelFaces() {
    if (!facePreview_) return;
    setPicture(facePreview_->entered());
    dropPendingEdit();
    faceSliders_ = {};
}

void Session::leaveFaces() {
    commitPendingEdit();
    facePreview_.reset();
    faces_.clear();
    chosenFace_ = -1;
    emit facesChanged();
}

void Session::chooseFace(int x, int y) {
    int chosen = -1;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const faces::Face& f = faces_[i];
        if (x >= f.x && y >= f.y && x < f.x + f.width && y < f.y + f.height) chosen = int(i);
    }
    if (chosen == chosenFace_) return;
    chosenFace_ = chosen;
    startFacePreview();
    emit facesChanged();
    previewFaces(faceSliders_);
}

}  // namespace pindle

// The face page's state: the faces found, the one chosen, and the sliders' preview, which is
// a pending edit like the sketch.
#include <stdexcept>

#include "faces/FaceAdjustments.h"
#include "faces/ModelFolder.h"
#include "session/Session.h"

namespace pindle {

namespace {

// The "face" effect's arguments, in the order of the sliders' members.
faces::FaceSliders slidersOf(const std::vector<int>& values) {
    faces::FaceSliders sliders;
    int* parts[] = {&sliders.eyes, &sliders.nose,  &sliders.mouth,
                    &sliders.chin, &sliders.width, &sliders.forehead};
    for (std::size_t i = 0; i < std::size(parts) && i < values.size(); ++i) *parts[i] = values[i];
    return sliders;
}

}  // namespace

faces::Detector& Session::detector() {
    if (!detector_)
        detector_ = std::make_unique<faces::Detector>(faces::modelFolderOfThisProgram());
    return *detector_;
}

int Session::findFaces() {
    faces_ = detector().detect(picture_);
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
void Session::previewFaces(const std::vector<int>& values) {
    const faces::FaceSliders sliders = slidersOf(values);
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
    recordFaceApplications(facePreview_->applications(), picture_.width(), picture_.height());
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
    const faces::FaceSliders& s = faceSliders_;
    previewFaces({s.eyes, s.nose, s.mouth, s.chin, s.width, s.forehead});
}

// Each face's adjustments are worked out from the faces as found, then applied face after
// face; the recipe keeps the effects they expanded to, so that it replays without finding the
// faces again.
void Session::runFaces(const EffectEdit& edit, Picture& picture) {
    const faces::FaceSliders sliders = slidersOf(edit.arguments);
    const std::vector<faces::Face> found = detector().detect(picture);
    if (found.empty()) {
        emit note(QStringLiteral("face: no face found, the picture is left as it is"));
        return;
    }
    std::vector<faces::EffectApplication> applications;
    for (const faces::Face& face : found)
        for (const faces::EffectApplication& a : faces::faceAdjustments(face, sliders))
            applications.push_back(a);
    faces::applyFaceAdjustments(picture, found, sliders);
    recordFaceApplications(applications, picture.width(), picture.height());
}

void Session::recordFaceApplications(const std::vector<faces::EffectApplication>& applications,
                                     int width, int height) {
    for (const faces::EffectApplication& a : applications) {
        const Effect* effect = findEffect(faces::operationName(a.kind));
        if (!effect) throw std::logic_error("a face adjustment that is no effect of the table");
        const int arguments[] = {a.x, a.y, a.radius, a.depth};
        recipeRecorder_.applied(*effect, arguments, width, height);
    }
}

}  // namespace pindle

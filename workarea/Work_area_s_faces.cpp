// The face page: faces found, their points marked over the picture, the sliders' preview.
#include "faces/ModelFolder.h"
#include "platform/BusyCursor.h"
#include "session/Session.h"
#include "workarea/Work_area_s.h"

namespace pindle {

int TWork_area::enterFacePage() {
    if (!detector_)
        detector_ = std::make_unique<faces::Detector>(faces::modelFolderOfThisProgram());
    {
        BusyCursor busy;
        faces_ = detector_->detect(picture());
    }
    chosenFace_ = -1;
    faceSliders_ = {};
    startFacePreview();
    showFaceMarks();
    return int(faces_.size());
}

void TWork_area::startFacePreview() {
    std::vector<faces::Face> chosen = faces_;
    if (chosenFace_ >= 0) chosen = {faces_[std::size_t(chosenFace_)]};
    const Picture& base = facePreview_ ? facePreview_->entered() : picture();
    facePreview_ = std::make_unique<faces::FacePreview>(base, std::move(chosen));
}

void TWork_area::showFaceMarks() {
    std::vector<std::vector<QPointF>> groups;
    for (const faces::Face& face : faces_) {
        std::vector<QPointF> points;
        for (const faces::Point& p : face.points) points.emplace_back(p.x, p.y);
        groups.push_back(std::move(points));
    }
    Image1->setMarks(std::move(groups), chosenFace_);
}

// The picture the preview started from may have changed meanwhile (Undo, Redo, a zoom): the
// faces are then looked for again in the picture as it is.
void TWork_area::previewFaces(const faces::FaceSliders& sliders) {
    faceSliders_ = sliders;
    if (!facePreview_) return;
    const bool ours = picture() == facePreview_->entered() ||
                      (!facePreview_->applications().empty() && session_.hasPendingEdit());
    if (!ours) enterFacePage();
    const Picture& preview = facePreview_->update(sliders);
    setPicture(preview);
    if (picture() == facePreview_->entered())
        session_.dropPendingEdit();
    else
        session_.pendingEditChanged();
}

void TWork_area::applyFaces() {
    session_.commitPendingEdit();
    faceSliders_ = {};
}

void TWork_area::settleFacePreview() {
    if (!facePreview_ || facePreview_->applications().empty() ||
        picture() == facePreview_->entered())
        return;
    for (const faces::EffectApplication& a : facePreview_->applications()) {
        if (const Effect* effect = findEffect(faces::operationName(a.kind))) {
            const int arguments[] = {a.x, a.y, a.radius, a.depth};
            session_.recipeRecorder().applied(*effect, arguments, picture().width(),
                                              picture().height());
        }
    }
    // The adjusted picture is where the next adjustment starts.
    facePreview_ = std::make_unique<faces::FacePreview>(picture(), facePreview_->faces());
}

void TWork_area::cancelFaces() {
    if (!facePreview_) return;
    setPicture(facePreview_->entered());
    session_.dropPendingEdit();
    faceSliders_ = {};
}

void TWork_area::leaveFacePage() {
    session_.commitPendingEdit();
    facePreview_.reset();
    faces_.clear();
    chosenFace_ = -1;
    Image1->setMarks({});
}

void TWork_area::chooseFace(int x, int y) {
    int chosen = -1;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const faces::Face& f = faces_[i];
        if (x >= f.x && y >= f.y && x < f.x + f.width && y < f.y + f.height) chosen = int(i);
    }
    if (chosen == chosenFace_) return;
    chosenFace_ = chosen;
    startFacePreview();
    showFaceMarks();
    previewFaces(faceSliders_);
}

}  // namespace pindle

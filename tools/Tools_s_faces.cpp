// The face page of the tool panel: the sliders and buttons of the face caricature.
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "faces/FacePresets.h"
#include "platform/BusyCursor.h"
#include "session/Session.h"
#include "tools/Tools_s.h"

namespace pindle {

namespace {

// The parts in the order of FaceSliders' members.
const char* const kPartCaptions[] = {
    QT_TRANSLATE_NOOP("pindle::TTools", "眼睛"), QT_TRANSLATE_NOOP("pindle::TTools", "鼻子"),
    QT_TRANSLATE_NOOP("pindle::TTools", "嘴巴"), QT_TRANSLATE_NOOP("pindle::TTools", "下巴"),
    QT_TRANSLATE_NOOP("pindle::TTools", "脸宽"), QT_TRANSLATE_NOOP("pindle::TTools", "额头")};
// The presets' captions, in the order of facePresets().
const char* const kPresetCaptions[] = {
    QT_TRANSLATE_NOOP("pindle::TTools", "大眼睛"), QT_TRANSLATE_NOOP("pindle::TTools", "大鼻子"),
    QT_TRANSLATE_NOOP("pindle::TTools", "小脸"), QT_TRANSLATE_NOOP("pindle::TTools", "漫画")};

// Maps index 0 to 5 onto the members of FaceSliders in the order of kPartCaptions, so a loop over
// the six sliders can read or write the matching member. The array holds six entries, so i must be
// below 6. The pointers point into `s` and are valid only while it lives.
int* part(faces::FaceSliders& s, std::size_t i) {
    int* parts[] = {&s.eyes, &s.nose, &s.mouth, &s.chin, &s.width, &s.forehead};
    return parts[i];
}

}  // namespace

// Lays the page out at fixed pixel positions: the count label at the top, then six rows of
// caption, slider and value label 21 pixels apart from y 22, then the preset buttons in two
// columns from y 151, then Apply and Cancel side by side at y 201.
void TTools::buildFacePage(QWidget* page) {
    FaceCountLabel = new QLabel(page);
    FaceCountLabel->setObjectName(QStringLiteral("FaceCountLabel"));
    FaceCountLabel->setGeometry(6, 4, 214, 16);
    for (std::size_t i = 0; i < FaceSliders.size(); ++i) {
        // Row i starts at 22 + 21·i, so the sixth row (i = 5) sits at y 127 and ends above the
        // presets at 151.
        const int y = 22 + int(i) * 21;
        auto* caption = new QLabel(tr(kPartCaptions[i]), page);
        caption->setGeometry(6, y + 2, 54, 16);  // wide enough for "Forehead"
        auto* slider = new QSlider(Qt::Horizontal, page);
        slider->setObjectName(QStringLiteral("FaceSlider%1").arg(i));
        slider->setRange(-faces::kSliderMaximum, faces::kSliderMaximum);
        slider->setValue(0);
        slider->setGeometry(60, y, 126, 20);
        auto* value = new QLabel(QStringLiteral("0"), page);
        value->setGeometry(190, y + 2, 30, 16);
        FaceSliders[i] = slider;
        FaceValueLabels[i] = value;
    }
    const auto& presets = faces::facePresets();
    // A button is made only for an index that both the preset list and the caption list hold, so
    // presets beyond the captions get no button.
    for (std::size_t i = 0; i < presets.size() && i < std::size(kPresetCaptions); ++i) {
        auto* button = new QPushButton(tr(kPresetCaptions[i]), page);
        button->setObjectName(QString::fromLatin1(presets[i].id));
        // Two buttons per row: preset 3 goes to x 6 + 108 = 114 and y 151 + 24 = 175.
        button->setGeometry(6 + int(i % 2) * 108, 151 + int(i / 2) * 24, 104, 22);
        FacePresetButtons.push_back(button);
    }
    FaceApplyButton = new QPushButton(tr("应用"), page);
    FaceApplyButton->setObjectName(QStringLiteral("FaceApplyButton"));
    FaceApplyButton->setGeometry(6, 201, 104, 22);
    FaceCancelButton = new QPushButton(tr("取消"), page);
    FaceCancelButton->setObjectName(QStringLiteral("FaceCancelButton"));
    FaceCancelButton->setGeometry(114, 201, 104, 22);
}

// Every face control's handler goes through run, so a throwing handler ends in the error guard.
// All six sliders share one handler, because it reads every slider whichever one moved.
void TTools::connectFaceHandlers() {
    for (QSlider* slider : FaceSliders)
        connect(slider, &QSlider::valueChanged, this,
                [this] { run([this] { FaceSliderChange(); }); });
    // The index is captured by value, so each button passes its own preset number to
    // FacePresetClick.
    for (std::size_t i = 0; i < FacePresetButtons.size(); ++i)
        connect(FacePresetButtons[i], &QPushButton::clicked, this,
                [this, i] { run([this, i] { FacePresetClick(i); }); });
    connect(FaceApplyButton, &QPushButton::clicked, this,
            [this] { run([this] { FaceApplyClick(); }); });
    connect(FaceCancelButton, &QPushButton::clicked, this,
            [this] { run([this] { FaceCancelClick(); }); });
}

// Works on a copy because part needs a non-const FaceSliders. The QSignalBlocker stops setValue
// from emitting valueChanged, so setting the sliders here runs no FaceSliderChange and starts no
// preview. The value labels are therefore set by hand in the same step.
void TTools::setFaceSliders(const faces::FaceSliders& sliders) {
    faces::FaceSliders values = sliders;
    for (std::size_t i = 0; i < FaceSliders.size(); ++i) {
        const QSignalBlocker blocker(FaceSliders[i]);
        FaceSliders[i]->setValue(*part(values, i));
        FaceValueLabels[i]->setText(QString::number(*part(values, i)));
    }
}

// Entering the page finds the faces; without one the sliders are of no use.
void TTools::enterFacePage() {
    // The sliders go back to a default-constructed FaceSliders before the search, silently, so no
    // preview is made from the old values.
    setFaceSliders({});
    int found = 0;
    {
        // The busy cursor lives only in this block, so it is gone before the label and the
        // controls change.
        BusyCursor busy;
        found = session_.findFaces();
    }
    // tr with %n and the count picks the plural form that the translation gives for `found`.
    FaceCountLabel->setText(found == 0 ? tr("没有找到脸") : tr("找到 %n 张脸", nullptr, found));
    // With no face found every face control is disabled, so none of the face handlers can be
    // started by the user until the page is entered again and a face is found.
    for (QSlider* slider : FaceSliders) slider->setEnabled(found > 0);
    for (QPushButton* button : FacePresetButtons) button->setEnabled(found > 0);
    FaceApplyButton->setEnabled(found > 0);
    FaceCancelButton->setEnabled(found > 0);
}

// Reads all six sliders, not only the one that moved, so the preview always gets the full set of
// values.
void TTools::FaceSliderChange() {
    faces::FaceSliders values;
    for (std::size_t i = 0; i < FaceSliders.size(); ++i) {
        *part(values, i) = FaceSliders[i]->value();
        FaceValueLabels[i]->setText(QString::number(FaceSliders[i]->value()));
    }
    previewFaces(values);
}

// The sliders' caricature shows as the session's pending edit.
void TTools::previewFaces(const faces::FaceSliders& sliders) {
    // The effect is looked up once, on the first preview, and the static reference is reused by
    // every later call.
    static const Effect& face = *findEffect("face");
    // The edit is passed as a Preview history step, with the six values in the order of the slider
    // members.
    session_.apply(Edit::effect(
        face,
        {sliders.eyes, sliders.nose, sliders.mouth, sliders.chin, sliders.width, sliders.forehead},
        HistoryStep::Preview));
}

void TTools::FacePresetClick(std::size_t preset) {
    const auto& presets = faces::facePresets();
    // An index past the end of the presets does nothing.
    if (preset >= presets.size()) return;
    // The sliders are set with their signals blocked, so the preset is previewed exactly once, by
    // the next call, instead of once for each slider.
    setFaceSliders(presets[preset].sliders);
    previewFaces(presets[preset].sliders);
}

void TTools::FaceApplyClick() {
    // Once the session has applied the faces, the sliders return to defaults, silently, so no new
    // preview follows.
    session_.applyFaces();
    setFaceSliders({});
}

void TTools::FaceCancelClick() {
    session_.cancelFaces();
    // The same silent reset follows a cancel, so the controls start from defaults for the next
    // edit.
    setFaceSliders({});
}

}  // namespace pindle

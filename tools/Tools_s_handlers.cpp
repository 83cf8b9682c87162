// The tool panel's handlers: they write the tool settings, re-range the depth sliders when a
// radius changes, and start the whole-picture effects.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include "picture/Precision.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"
#include "platform/SpeedButton.h"
#include "session/PointerEffects.h"
#include "session/Session.h"
#include "session/ToolSettings.h"
#include "tools/Tools_s.h"

namespace pindle {

namespace {

const QString kClickHint = QStringLiteral("Click or Keep Down");
const QString kSmearHint = QStringLiteral("Keep Down and move");

// Round(r / d) of the quotient in extended precision, ties to even.
int roundedQuotient(int r, long double d) {
    return static_cast<int>(Round(static_cast<ext>(r) / d));
}

}  // namespace

void TTools::run(const std::function<void()>& handler) {
    runGuarded(platform_, this, handler);
}

template <typename Signal, typename Sender>
void TTools::handle(Sender* sender, Signal signal, void (TTools::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

// Speed buttons run on every click, also of the button already pressed; setting a button
// pressed from code runs nothing. A radio button runs its handler whenever it becomes
// checked, by the user or by code, and not when clicked while already checked.
void TTools::connectHandlers() {
    auto onChecked = [this](QRadioButton* radio, void (TTools::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked) run([this, handler] { (this->*handler)(); });
        });
    };
    onChecked(RadioButton1, &TTools::RadioButton1Click);
    onChecked(RadioButton2, &TTools::RadioButton2Click);
    onChecked(RadioButton3, &TTools::RadioButton3Click);

    handle(SpeedButton1, &SpeedButton::clicked, &TTools::SpeedButton1Click);
    handle(SpeedButton2, &SpeedButton::clicked, &TTools::SpeedButton2Click);
    handle(SpeedButton11, &SpeedButton::clicked, &TTools::SpeedButton11Click);
    handle(SpeedButton12, &SpeedButton::clicked, &TTools::SpeedButton12Click);
    handle(SpeedButton3, &SpeedButton::clicked, &TTools::SpeedButton3Click);
    handle(SpeedButton14, &SpeedButton::clicked, &TTools::SpeedButton14Click);
    handle(SpeedButton15, &SpeedButton::clicked, &TTools::SpeedButton15Click);
    handle(SpeedButton13, &SpeedButton::clicked, &TTools::SpeedButton13Click);

    handle(TrackBar1, &QSlider::valueChanged, &TTools::TrackBar1Change);
    handle(TrackBar2, &QSlider::valueChanged, &TTools::TrackBar2Change);
    handle(TrackBar3, &QSlider::valueChanged, &TTools::TrackBar3Change);
    handle(TrackBar4, &QSlider::valueChanged, &TTools::TrackBar4Change);
    handle(TrackBar5, &QSlider::valueChanged, &TTools::TrackBar5Change);
    handle(TrackBar6, &QSlider::valueChanged, &TTools::TrackBar6Change);

    handle(Button1, &QPushButton::clicked, &TTools::Button1Click);
    Panel2->onClick = [this] { run([this] { Panel2Click(); }); };

    connectFaceHandlers();
    connect(TabbedNotebook1, &QTabWidget::currentChanged, this,
            [this](int index) { run([this, index] { TabbedNotebook1Change(index); }); });
}

void TTools::setPage(int newPage) {
    if (newPage == page()) return;
    {
        const QSignalBlocker blocker(TabbedNotebook1);
        TabbedNotebook1->setCurrentIndex(newPage);
    }
    TabbedNotebook1Change(newPage);
}

void TTools::RadioButton1Click() {
    session_.chooseEffectFamily(Spherical);
}

void TTools::RadioButton2Click() {
    session_.chooseEffectFamily(Vertical);
}

void TTools::RadioButton3Click() {
    session_.chooseEffectFamily(Horizontal);
}

// The first and second speed buttons: the bulge and the pinch, or the expand and the shrink.
void TTools::SpeedButton1Click() {
    session_.chooseEffectType(Bulge);
    session_.toolChosen();
    session_.showHint(kClickHint);
}

void TTools::SpeedButton2Click() {
    session_.chooseEffectType(Pinch);
    session_.toolChosen();
    session_.showHint(kClickHint);
}

void TTools::showTwirlDepth(bool visible) {
    TrackBar4->setVisible(visible);
    Label14->setVisible(visible);
    Label7->setVisible(visible);
}

void TTools::SpeedButton11Click() {
    session_.chooseEffectType(TwirlRight);
    session_.toolChosen();
    session_.showHint(kClickHint);
    showTwirlDepth(true);
}

void TTools::SpeedButton12Click() {
    session_.chooseEffectType(TwirlLeft);
    session_.toolChosen();
    session_.showHint(kClickHint);
    showTwirlDepth(true);
}

// The smear has no depth: its slider is hidden, and its radius starts at 50.
void TTools::SpeedButton3Click() {
    session_.chooseEffectType(Smear);
    session_.toolChosen();
    session_.showHint(kSmearHint);
    TrackBar4->hide();
    TrackBar3->setValue(50);
    Label14->hide();
    Label7->hide();
}

// A button of an effect's own: its effect is chosen as the fixed buttons choose theirs.
void TTools::ownEffectChosen(const PointerEffect& pointer) {
    session_.chooseEffectType(pointer.effecttype);
    session_.toolChosen();
    session_.showHint(kClickHint);
    if (pointerPage(pointer) == TwistPage) showTwirlDepth(true);
}

void TTools::SpeedButton14Click() {
    session_.chooseMarkTool(LineTool);
    session_.toolChosen();
}

void TTools::SpeedButton15Click() {
    session_.chooseMarkTool(PenTool);
    session_.toolChosen();
}

void TTools::SpeedButton13Click() {
    session_.chooseMarkTool(TextTool);
    session_.toolChosen();
}

// A new radius re-ranges the depth slider (both bounds at once) and moves it to a third of
// the radius; each move of the depth slider runs its own handler, so its label follows.
void TTools::TrackBar1Change() {
    const int r = TrackBar1->value();
    Label2->setText(QString::number(r));
    Label2->adjustSize();
    TrackBar2->setRange(roundedQuotient(r, 10), roundedQuotient(r, 1.5L));
    TrackBar2->setValue(roundedQuotient(r, 3));
    session_.trackBarMoved(1, r);
    ProgressBar1.setMaximum(4 * r);
}

void TTools::TrackBar2Change() {
    Label5->setText(QString::number(TrackBar2->value()));
    Label5->adjustSize();
}

void TTools::TrackBar3Change() {
    const int r = TrackBar3->value();
    Label6->setText(QString::number(r));
    Label6->adjustSize();
    TrackBar4->setRange(roundedQuotient(r, 50), roundedQuotient(r, 3));
    TrackBar4->setValue(roundedQuotient(r, 10));
    session_.trackBarMoved(3, r);
    ProgressBar1.setMaximum(4 * r);
}

void TTools::TrackBar4Change() {
    Label7->setText(QString::number(TrackBar4->value()));
    Label7->adjustSize();
}

void TTools::TrackBar5Change() {
    session_.apply(Edit::threshold(TrackBar5->value()));
    Label9->setText(QString::number(TrackBar5->value()));
    Label9->adjustSize();
}

void TTools::TrackBar6Change() {
    session_.trackBarMoved(6, TrackBar6->value());
    Label10->setText(QString::number(settings_.penwidth));
    Label10->adjustSize();
}

void TTools::Panel2Click() {
    if (const std::optional<QColor> chosen = platform_.chooseColour(this, markingColour())) {
        QPalette swatch = Panel2->palette();
        swatch.setColor(QPalette::Window, *chosen);
        Panel2->setPalette(swatch);
    }
    session_.chooseMarkingColour(swatchColour());
}

void TTools::Button1Click() {
    if (session_.picture().isEmpty()) {
        platform_.showMessage(this, programTitle(), QStringLiteral("Please input a picture"),
                              MessageIcon::None);
        return;
    }
    // The wave button applies the table's wave with its default numbers.
    static const Effect& wave = *findEffect("wave");
    std::vector<int> numbers;
    for (const EffectArgument& a : wave.arguments) numbers.push_back(a.defaultValue);
    session_.apply(Edit::effect(wave, std::move(numbers)));
}

// Runs when the page changes, by the user or by code. Entering page 0 always selects the
// spherical bulge, page 1 the right twirl, page 3 the line with width 3; page 2 makes the
// sketch source from the picture as it is now. The sliders keep their positions. Every entry
// to page 2 makes a new sketch source, so another page lets the old one go.
void TTools::TabbedNotebook1Change(int NewTab) {
    session_.enterPage(NewTab);
    switch (NewTab) {
        case DeformPage:
            SpeedButton1->setChecked(true);
            RadioButton1->setChecked(true);  // runs RadioButton1Click when it was not checked
            ProgressBar1.setMaximum(4 * TrackBar1->value());
            session_.showHint(kClickHint);
            break;
        case TwistPage:
            SpeedButton11->setChecked(true);
            ProgressBar1.setMaximum(4 * TrackBar3->value());
            showTwirlDepth(true);
            session_.showHint(kClickHint);
            break;
        case SketchPage:
            session_.showHint(QString());
            break;
        case FacePage:
            session_.showHint(QString());
            enterFacePage();
            break;
        case MarkingPage:
            SpeedButton14->setChecked(true);
            session_.showHint(QString());
            break;
        default:
            break;
    }
    session_.toolChosen();
}

}  // namespace pindle

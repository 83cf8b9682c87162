// The tool panel's window and controls, with their start values.
#include "tools/Tools_s.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "picture/Colour.h"
#include "platform/SpeedButton.h"
#include "platform/ToolPalette.h"
#include "session/Session.h"
#include "tools/EffectButtons.h"

namespace pindle {

namespace {

// A horizontal track bar, 17 pixels high, with tick marks below one unit apart.
QSlider* makeTrackBar(QWidget* parent, const char* name, int x, int y, int width, int minimum,
                      int maximum, int position) {
    // The slider belongs to parent, like every widget made here. The range is set before the value
    // because a new slider's range is 0 to 99: set first, a start value of 100 would be clamped to
    // 99.
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(x, y, width, 17);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setSingleStep(1);
    // A click on the track beside the handle moves it by two units.
    bar->setPageStep(2);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    return bar;
}

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    // The label is sized to its text, so its width comes from the text, not from a fixed geometry.
    label->adjustSize();
    return label;
}

// A slider's caption in a language whose word is longer than the room before the slider is
// written smaller until it fits (8 pixels at the least).
void fitLabel(QLabel* label, int room) {
    QFont font = label->font();
    // The font shrinks by one pixel on each pass until the caption fits in room or reaches 8
    // pixels. A 30-pixel caption in 24 pixels of room keeps shrinking until it is 24 wide or
    // smaller.
    while (label->sizeHint().width() > room && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
    }
    // The label is sized again so its geometry matches the smaller font.
    label->adjustSize();
}

QRadioButton* makeRadioButton(QWidget* parent, const char* name, int y, const QString& text) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    // Each radio button stands at x 8 and is 81 by 17 pixels; only its row differs.
    radio->setGeometry(8, y, 81, 17);
    return radio;
}

}  // namespace

void ClickPanel::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this panel receive the matching release instead of the event going
    // to the parent.
    event->accept();
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A click counts only when the left button is let go inside the panel, so dragging out of it
    // cancels the click; with no onClick set nothing happens.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

// ProgressBar1 is built from ProgressBar1Widget and mirrors onto it at once, so the widget member
// must be declared before it in the class for the initialiser order to hold.
TTools::TTools(Platform& platform, Session& session, QWidget* owner)
    // A tool window of its owner, the main window: window managers keep it above its owner
    // and put the owner's dialogs above it.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      TabbedNotebook1(new QTabWidget(this)),
      ProgressBar1Widget(new QProgressBar(this)),
      ProgressBar1(ProgressBar1Widget, session.progress()),
      platform_(platform),
      session_(session),
      settings_(session.settings()) {
    setObjectName(QStringLiteral("Tools"));
    setWindowTitle(tr("工具"));
    markAsToolPalette(this);
    // Position and size are fixed screen pixels.
    move(629, 90);
    resize(241, 506);

    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(0, 0, 228, 250);
    // QT_TR_NOOP only marks the captions for translation extraction; tr translates them when the
    // tabs are added.
    const char* captions[] = {QT_TR_NOOP("变形"), QT_TR_NOOP("扭曲"), QT_TR_NOOP("素描"),
                              QT_TR_NOOP("标识"), QT_TR_NOOP("脸部")};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        // Each page is made without a parent; addTab gives it to the tab widget, which then owns
        // it.
        pages[i] = new QWidget;
        TabbedNotebook1->addTab(pages[i], tr(captions[i]));
    }
    // The effect buttons are picked by page number, so the tab order here must agree with the
    // values of DeformPage and TwistPage.
    buildDeformPage(pages[0]);
    buildTwistPage(pages[1]);
    buildSketchPage(pages[2]);
    buildMarkingPage(pages[3]);
    buildFacePage(pages[4]);
    // Five pages share the panel's width: the tabs take less room around their captions and
    // shorten a caption that still does not fit, rather than hiding pages behind arrows.
    TabbedNotebook1->tabBar()->setUsesScrollButtons(false);
    TabbedNotebook1->tabBar()->setElideMode(Qt::ElideRight);
    TabbedNotebook1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    TabbedNotebook1->setCurrentIndex(DeformPage);

    ProgressBar1Widget->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1Widget->setGeometry(0, 251, 228, 17);
    // Every change of the session's progress is drawn by ProgressBar1.mirror.
    connect(&session_, &Session::progressChanged, this, [this] { ProgressBar1.mirror(); });
    // The session can switch the visible page through setPage.
    connect(&session_, &Session::pageWanted, this, &TTools::setPage);
    ProgressBar1.setMaximum(500);
    ProgressBar1.setPosition(0);

    // Qt reports changes while the controls are set up; the handlers are connected only now
    // that every control holds its start value.
    shareWithSession();
    // Sliders are shared first, so the session holds every start value before any handler can
    // react.
    connectHandlers();
}

void TTools::buildDeformPage(QWidget* page) {
    RadioButton1 = makeRadioButton(page, "RadioButton1", 8, tr("球状变形"));
    RadioButton2 = makeRadioButton(page, "RadioButton2", 32, tr("垂直变形"));
    RadioButton3 = makeRadioButton(page, "RadioButton3", 56, tr("水平变形"));
    // Radio buttons with the same parent are exclusive, so checking this one leaves the other two
    // unchecked.
    RadioButton1->setChecked(true);

    Panel1 = new QFrame(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(112, 8, 97, 65);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A button group is exclusive, so the fixed and the added effect buttons of this panel press
    // one at a time.
    deformGroup_ = new QButtonGroup(this);
    SpeedButton1 = makeSpeedButton(Panel1, "SpeedButton1", 8, 8, "bulge", deformGroup_);
    SpeedButton2 = makeSpeedButton(Panel1, "SpeedButton2", 56, 8, "pinch", deformGroup_);
    SpeedButton1->setChecked(true);
    // Two places below the fixed buttons; a third effect for this page makes addEffectButtons
    // throw.
    const QPoint deformSlots[] = {{8, 36}, {56, 36}};
    // The returned list is not kept; Panel1 owns the buttons.
    addEffectButtons(Panel1, DeformPage, deformGroup_, deformSlots, pointerEffects(),
                     [this](const PointerEffect& pointer) { ownEffectChosen(pointer); });

    Label3 = makeLabel(page, "Label3", 8, 109, tr("缩放"));
    // Each value label starts with the same number as its slider's start position, here 100 on a
    // range of 10 to 500.
    TrackBar1 = makeTrackBar(page, "TrackBar1", 32, 104, 161, 10, 500, 100);
    Label2 = makeLabel(page, "Label2", 192, 109, QStringLiteral("100"));
    Label4 = makeLabel(page, "Label4", 8, 149, tr("指针"));
    TrackBar2 = makeTrackBar(page, "TrackBar2", 32, 144, 161, 3, 60, 30);
    Label5 = makeLabel(page, "Label5", 192, 149, QStringLiteral("30"));
    // The room is the gap from the caption at x 8 to the slider at x 32, 24 pixels.
    fitLabel(Label3, 24);
    fitLabel(Label4, 24);
}

void TTools::buildTwistPage(QWidget* page) {
    // No button of this page is pressed until the page is entered.
    twistGroup_ = new QButtonGroup(this);
    SpeedButton11 = makeSpeedButton(page, "SpeedButton11", 16, 8, "twirl_right", twistGroup_);
    SpeedButton12 = makeSpeedButton(page, "SpeedButton12", 64, 8, "twirl_left", twistGroup_);
    SpeedButton3 = makeSpeedButton(page, "SpeedButton3", 112, 8, "smear", twistGroup_);
    // The one free place continues the row of buttons 48 pixels apart: 16, 64, 112, then 160.
    const QPoint twistSlots[] = {{160, 8}};
    addEffectButtons(page, TwistPage, twistGroup_, twistSlots, pointerEffects(),
                     [this](const PointerEffect& pointer) { ownEffectChosen(pointer); });

    Label13 = makeLabel(page, "Label13", 16, 42, tr("扩散"));
    TrackBar3 = makeTrackBar(page, "TrackBar3", 40, 40, 145, 10, 500, 100);
    Label6 = makeLabel(page, "Label6", 185, 42, QStringLiteral("100"));
    Label14 = makeLabel(page, "Label14", 16, 75, tr("指针"));
    TrackBar4 = makeTrackBar(page, "TrackBar4", 40, 72, 145, 2, 30, 10);
    Label7 = makeLabel(page, "Label7", 185, 75, QStringLiteral("10"));
    // Here the caption starts at x 16 and the slider at x 40, again 24 pixels of room.
    fitLabel(Label13, 24);
    fitLabel(Label14, 24);

    Button1 = new QPushButton(tr("波浪效果"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 128, 62, 25);
}

void TTools::buildSketchPage(QWidget* page) {
    Label8 = makeLabel(page, "Label8", 16, 48, tr("调整效果:"));
    // The sketch slider runs from 1 to 255 and starts at 150.
    TrackBar5 = makeTrackBar(page, "TrackBar5", 8, 72, 185, 1, 255, 150);
    Label9 = makeLabel(page, "Label9", 198, 75, QStringLiteral("150"));
}

void TTools::buildMarkingPage(QWidget* page) {
    markingGroup_ = new QButtonGroup(this);
    SpeedButton14 = makeSpeedButton(page, "SpeedButton14", 16, 32, "line", markingGroup_);
    SpeedButton15 = makeSpeedButton(page, "SpeedButton15", 56, 32, "pen", markingGroup_);
    SpeedButton13 = makeSpeedButton(page, "SpeedButton13", 96, 32, "text", markingGroup_);
    SpeedButton14->setToolTip(tr("直线"));
    SpeedButton15->setToolTip(tr("画笔"));
    SpeedButton13->setToolTip(tr("文本"));
    SpeedButton14->setChecked(true);

    // The clickable panel is the marking colour swatch: its Window colour is the colour itself,
    // and automatic background fill is what paints that colour.
    Panel2 = new ClickPanel(page);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(136, 32, 25, 21);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setToolTip(tr("选择颜色"));
    Panel2->setAutoFillBackground(true);
    QPalette swatch = Panel2->palette();
    // Red is the start colour that shareWithSession passes to the session.
    swatch.setColor(QPalette::Window, Qt::red);
    Panel2->setPalette(swatch);

    TrackBar6 = makeTrackBar(page, "TrackBar6", 8, 80, 158, 1, 100, 3);
    Label10 = makeLabel(page, "Label10", 168, 83, QStringLiteral("3"));
}

int TTools::page() const {
    return TabbedNotebook1->currentIndex();
}

QColor TTools::markingColour() const {
    // The swatch's palette is the only place the panel keeps the marking colour.
    return Panel2->palette().color(QPalette::Window);
}

// The session keeps what the effects read from the panel: its page, slider positions and
// marking colour, as they are now and after every change.
void TTools::shareWithSession() {
    // The position in this array gives each slider's number in the session: TrackBar1 is 1 and
    // TrackBar6 is 6.
    const std::array<QSlider*, 6> trackBars = {TrackBar1, TrackBar2, TrackBar3,
                                               TrackBar4, TrackBar5, TrackBar6};
    for (std::size_t i = 0; i < trackBars.size(); ++i) {
        const int number = int(i) + 1;
        // The current value is stored before connecting, so the session holds it even if the
        // slider never moves.
        session_.setTrackBar(number, trackBars[i]->value());
        connect(trackBars[i], &QSlider::valueChanged, this,
                [this, number](int position) { session_.setTrackBar(number, position); });
    }
    session_.setPage(page());
    session_.setMarkingColour(swatchColour());
}

Colour TTools::swatchColour() const {
    // toRgb converts a colour held in any other spec, so red gives rgb(255, 0, 0).
    const QColor colour = markingColour().toRgb();
    return rgb(colour.red(), colour.green(), colour.blue());
}

void TTools::closeEvent(QCloseEvent* event) {
    // Every close request is ignored, so the panel stays open while its owner lives; its window
    // flags also ask for no close button.
    event->ignore();
}

}  // namespace pindle

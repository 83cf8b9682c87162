/*
 * Builds the work area window: a scroll area holding the picture control, which shows the
 * session's picture. It also creates the marking overlays and a one-second timer that repeats the
 * click effect. Session signals drive the repaint, the face marks, the hint, the cursor and the
 * text colour. FormShow runs once, on the first show. Closing the window is refused, and handlers
 * run through guarded, which stops the timer when one fails.
 */
#include "workarea/Work_area_s.h"

#include <QCloseEvent>
#include <QImage>
#include <QScrollArea>
#include <QTimer>

#include "platform/ErrorGuard.h"
#include "session/Session.h"
#include "session/ToolSettings.h"
#include "workarea/PictureImage.h"
#include "workarea/marking/PointerCircle.h"

namespace pindle {

namespace {

// The picture shown at start: a face over a fine grid, which shows every deform clearly.
Picture builtInPicture() {
    const QImage image(QStringLiteral(":/pindle/sample.png"));
    // If the resource cannot be loaded, a blank picture of this fixed size is shown instead.
    if (image.isNull()) return Picture(605, 469);
    return pictureFromImage(image);
}

}  // namespace

TWork_area::TWork_area(Platform& platform, Session& session)
    : platform_(platform), session_(session), settings_(session.settings()) {
    setObjectName(QStringLiteral("Work_area"));
    setWindowTitle(tr("工作区域"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Window);
    ScrollBox->setFrameShape(QFrame::NoFrame);

    Image1 = new PictureControl(ScrollBox);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setTarget(this);
    // The picture is set before the pictureChanged connection below, so this first picture does
    // not reach showPictureChange. shownSize_ records its size as shown whole.
    session_.setPicture(builtInPicture());
    shownSize_ = QSize(session_.picture().width(), session_.picture().height());
    Image1->showPictureOf(session_.picture());
    connect(&session_, &Session::pictureChanged, this, &TWork_area::showPictureChange);
    connect(&session_, &Session::facesChanged, this, &TWork_area::showFaceMarks);
    connect(&session_, &Session::hintChanged, this, &TWork_area::setHint);
    connect(&session_, &Session::toolChanged, this, &TWork_area::setsigncursor);
    connect(&session_, &Session::markingColourChosen, this,
            [this] { setMemoFontColour(markingColour()); });
    ScrollBox->setWidget(Image1);
    ScrollBox->installEventFilter(this);
    setHint(tr("单击控制"));
    setWidget(ScrollBox);
    // buildMarking places its widgets on ScrollBox's viewport and watches Image1, so both must
    // exist first.
    buildMarking();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At 1000 ms per tick, the click effect repeats once a second while the left press lasts.
    Timer1->setInterval(1000);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TWork_area::runTimer1Tick);

    resize(615, 506);
}

TWork_area::~TWork_area() = default;

void TWork_area::setHint(const QString& hint) {
    Image1->setToolTip(hint);
}

void TWork_area::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    // shown_ keeps FormShow from running again when the window is shown after a hide.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TWork_area::FormShow() {
    PointerCircle& c = *pointerCircle;
    // All six circle coordinates start at -200, off the surface, so nothing shows until the first
    // circleStep places the circle.
    c.circleleft = c.circletop = c.circleright = c.circlebottom = c.circlearcx = c.circlearcy =
        -200;
    session_.startPointerCircle();
    c.pen = QPen(Qt::black, 1, Qt::SolidLine);
    // Qt paints every widget double-buffered already.
    memomove = false;
    memosize = false;
}

void TWork_area::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open.
    event->ignore();
}

void TWork_area::guarded(const std::function<void()>& handler) {
    // The stop callback runs only on failure, so no tick repeats the failing effect while the
    // message is open.
    runGuarded(platform_, this, handler, [this] { Timer1->stop(); });
}

bool TWork_area::hasSketchSource() const {
    return session_.hasSketchSource();
}

}  // namespace pindle

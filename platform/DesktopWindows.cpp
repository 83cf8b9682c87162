#include "platform/DesktopWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pindle {

namespace {

// How long a shown window waits for its frame before it takes the inner size as outer.
constexpr int kFramePollMs = 50;
constexpr int kFramePolls = 200;
// While the window is not where it should be, the rectangle is applied again every quarter
// of a second, a few seconds at most: Qt can report a frame or a screen area before the
// window manager's last word on them, and a rectangle applied with those lands off.
constexpr int kPollsBetweenApplies = 5;
constexpr int kMostApplies = 20;
const QString kHelperName = QStringLiteral("pindle-outer-geometry");

// The frame around a window; none while the window manager has not told it, or while what
// Qt knows of it is not a frame (negative, or larger than a frame can be).
QMargins frameOf(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    for (int side : {frame.left(), frame.top(), frame.right(), frame.bottom()})
        if (side < 0 || side > 200) return {};
    return frame;
}

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Puts a window at its outer rectangle now, with the frame it has now, and once more when
// the window manager has framed it.
class OuterGeometry : public QObject {
  public:
    OuterGeometry(QWidget* window, const QRect& outer)
        : QObject(window), window_(window), outer_(outer) {
        setObjectName(kHelperName);
        apply();
        window->installEventFilter(this);
        poll_.setInterval(kFramePollMs);
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (!frameArrived(true) && ++polls_ >= kFramePolls) finish();
        });
        if (window->isVisible()) poll_.start();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) switch (event->type()) {
                case QEvent::Show:
                    poll_.start();
                    [[fallthrough]];
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::WindowActivate:
                    frameArrived();
                    break;
                default:
                    break;
            }
        return QObject::eventFilter(watched, event);
    }

  private:
    QRect fitted() const {
        const QRect area = availableArea(window_);
        return area.isEmpty() ? outer_ : fitIntoArea(outer_, area);
    }
    void apply() {
        const QRect target = fitted();
        const QMargins frame = frameOf(window_);
        const QSize inner = target.size().shrunkBy(frame);
        if (window_->size() != inner) window_->resize(inner);
        if (window_->pos() != target.topLeft()) window_->move(target.topLeft());
    }
    // True when the frame is known and the window has its rectangle, frame included. The
    // rectangle is applied with the frame as soon as the frame is known, and again from the
    // poll while the window is elsewhere.
    bool frameArrived(bool fromPoll = false) {
        if (done_ || !window_->isVisible() || frameOf(window_).isNull()) return done_;
        if (window_->frameGeometry() == fitted()) {
            finish();
            return true;
        }
        if (applies_ == 0 || (fromPoll && ++sinceApply_ >= kPollsBetweenApplies)) {
            if (applies_ >= kMostApplies) {
                finish();
                return true;
            }
            ++applies_;
            sinceApply_ = 0;
            apply();
        }
        return false;
    }
    void finish() {
        done_ = true;
        poll_.stop();
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QRect outer_;
    QTimer poll_;
    int polls_ = 0;
    int applies_ = 0;
    int sinceApply_ = 0;
    bool done_ = false;
};

}  // namespace

QRect fitIntoArea(const QRect& wanted, const QRect& area) {
    QRect r = wanted;
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    // Moved left or up only as far as it sticks out, then right or down into the area.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

// Room above a window for the window manager's title bar, which is not known before the
// window is framed (openbox draws 21 pixels at scale 1).
constexpr int kTitleBarRoom = 32;

QRect placePanel(const QRect& panel, const QRect& main, const QRect& area) {
    if (area.isEmpty()) return panel;
    QRect placed = fitIntoArea(panel, area);
    const QRect mainPlaced = fitIntoArea(main, area);
    const QRect titleBar(mainPlaced.left(), mainPlaced.top(), mainPlaced.width(), kTitleBarRoom);
    if (!placed.intersects(titleBar)) return placed;
    if (area.right() - mainPlaced.right() >= placed.width()) {
        placed.moveLeft(mainPlaced.right() + 1);
        return fitIntoArea(placed, area);
    }
    placed.moveTop(titleBar.bottom() + 1);
    placed.setBottom(std::min(placed.bottom(), area.bottom()));
    return placed;
}

QRect availableAreaOf(const QWidget* window) {
    return availableArea(window);
}

void keepDialogOnScreen(QWidget* dialog) {
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    const QRect area = availableArea(owner);
    if (area.isEmpty()) return;
    // Room for the frame the window manager adds.
    const QSize most = area.size() - QSize(16, kTitleBarRoom + 8);
    dialog->setMaximumSize(dialog->maximumSize().boundedTo(most));
    if (dialog->width() > most.width() || dialog->height() > most.height())
        dialog->resize(dialog->size().boundedTo(most));
}

void placeWindow(QWidget* window, const QRect& outer) {
    // A window placed again drops its earlier wish.
    for (QObject* earlier : window->findChildren<QObject*>(kHelperName, Qt::FindDirectChildrenOnly))
        delete earlier;
    new OuterGeometry(window, outer);
}

}  // namespace pindle

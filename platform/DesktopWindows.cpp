#include "platform/DesktopWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace pindle {

namespace {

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

// Puts a window at its outer rectangle: now with the frame it has now (none before the window
// manager has taken it), and again each time the window manager tells of a frame other than
// the one it was last put there with. Events bring that news: the window manager frames a
// window and then configures it (Move, Resize) and maps it (Expose), and Qt reads the frame
// afresh once the window manager has changed it. Done once the window lies where it should.
// Without a rectangle the window keeps the place it is given (a dialog's, over its owner),
// moved into the screen's available area once its frame is known.
class OuterGeometry : public QObject {
  public:
    OuterGeometry(QWidget* window, std::optional<QRect> outer)
        : QObject(window), window_(window), outer_(outer) {
        setObjectName(kHelperName);
        if (outer_) apply();
        window->installEventFilter(this);
        watchNativeWindow();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                watchNativeWindow();
                [[fallthrough]];
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
                if (watched == window_ || watched == native_) frameNews();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Expose goes to the native window, not to the widget.
    void watchNativeWindow() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == native_) return;
        if (native_) native_->removeEventFilter(this);
        native_ = handle;
        native_->installEventFilter(this);
    }
    QRect fitted() const {
        const QRect wanted = outer_.value_or(window_->frameGeometry());
        const QRect area = availableArea(window_);
        return area.isEmpty() ? wanted : fitIntoArea(wanted, area);
    }
    void apply() {
        const QRect target = fitted();
        appliedFrame_ = frameOf(window_);
        const QSize inner = target.size().shrunkBy(appliedFrame_);
        if (window_->size() != inner) window_->resize(inner);
        // A window's position is that of its frame.
        if (window_->pos() != target.topLeft()) window_->move(target.topLeft());
    }
    void frameNews() {
        if (!window_->isVisible()) return;
        const QMargins frame = frameOf(window_);
        if (frame.isNull()) return;
        if (window_->frameGeometry() == fitted()) {
            finish();
            return;
        }
        if (frame != appliedFrame_) apply();
    }
    void finish() {
        window_->removeEventFilter(this);
        if (native_) native_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QWindow* native_ = nullptr;
    std::optional<QRect> outer_;
    QMargins appliedFrame_;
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
    // Placed over its owner before the frame is known, a large dialog's title bar could end
    // up above the screen's top edge.
    placeWindow(dialog, std::nullopt);
}

void placeWindow(QWidget* window, std::optional<QRect> outer) {
    // A window placed again drops its earlier wish.
    for (QObject* earlier : window->findChildren<QObject*>(kHelperName, Qt::FindDirectChildrenOnly))
        delete earlier;
    new OuterGeometry(window, outer);
}

}  // namespace pindle

#include "platform/DesktopWindows.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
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

// The X atom of the frame extents property, or 0 where the program does not run on X11.
// Defined at the end of the file, after the X headers, whose macros clash with Qt's names.
unsigned long frameExtentsAtom();
// The frame extents the window manager wrote on a window, if it wrote them.
std::optional<QMargins> writtenFrameExtents(unsigned long window, unsigned long atom);
// Whether a native event tells that `window`'s frame extents changed or that the window was
// put into (or out of) a frame.
bool tellsOfFrame(const void* message, unsigned long window, unsigned long atom);

// The frame around a window; none while the window manager has not told it. On X11 the
// window manager's own word is read: Qt reads the frame only after a window is configured,
// and when the window manager frames a window in place and writes its extents only then,
// Qt keeps what it saw before (no frame, or that of a frame not yet grown to its size).
// Elsewhere Qt's, unless what it knows is not a frame (negative, or larger than a frame can be).
QMargins frameOf(const QWidget* window, unsigned long extentsAtom) {
    if (extentsAtom && window->internalWinId()) {
        if (const auto written = writtenFrameExtents(window->internalWinId(), extentsAtom))
            return *written;
    }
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
// window and then configures it (Move, Resize) and maps it (Expose), or, when it frames a
// window in place, only writes the frame extents on it. Done once the window lies where it
// should. Without a rectangle the window keeps the place it is given (a dialog's, over its
// owner), moved into the screen's available area once its frame is known.
class OuterGeometry : public QObject, public QAbstractNativeEventFilter {
  public:
    OuterGeometry(QWidget* window, std::optional<QRect> outer)
        : QObject(window), window_(window), outer_(outer), extentsAtom_(frameExtentsAtom()) {
        setObjectName(kHelperName);
        if (outer_) apply();
        window->installEventFilter(this);
        watchNativeWindow();
        if (extentsAtom_) QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~OuterGeometry() override {
        if (extentsAtom_) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    OuterGeometry(const OuterGeometry&) = delete;
    OuterGeometry& operator=(const OuterGeometry&) = delete;

    // Taken up from the event loop, not while Qt is still handling the X event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t" &&
            tellsOfFrame(message, window_->internalWinId(), extentsAtom_))
            QMetaObject::invokeMethod(
                this, [this] { frameNews(); }, Qt::QueuedConnection);
        return false;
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
    QMargins frame() const { return frameOf(window_, extentsAtom_); }
    QRect fitted() const {
        const QRect wanted = outer_.value_or(window_->geometry().marginsAdded(frame()));
        const QRect area = availableArea(window_);
        return area.isEmpty() ? wanted : fitIntoArea(wanted, area);
    }
    // The inside is placed, not the frame (moveFrameTo).
    void apply() {
        appliedFrame_ = frame();
        const QRect inner = fitted().marginsRemoved(appliedFrame_);
        if (window_->geometry() != inner) window_->setGeometry(inner);
    }
    void frameNews() {
        if (finished_ || !window_->isVisible()) return;
        const QMargins now = frame();
        if (now.isNull()) return;
        if (window_->geometry().marginsAdded(now) == fitted()) {
            finish();
            return;
        }
        if (now != appliedFrame_) apply();
    }
    void finish() {
        finished_ = true;
        window_->removeEventFilter(this);
        if (native_) native_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QWindow* native_ = nullptr;
    std::optional<QRect> outer_;
    unsigned long extentsAtom_;
    QMargins appliedFrame_;
    bool finished_ = false;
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

QMargins windowFrame(const QWidget* window) {
    return frameOf(window, frameExtentsAtom());
}

void moveFrameTo(QWidget* window, const QPoint& place) {
    const QMargins frame = windowFrame(window);
    window->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window->size()));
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

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace pindle {
namespace {

unsigned long frameExtentsAtom() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display ? XInternAtom(display, "_NET_FRAME_EXTENTS", False) : 0;
}

std::optional<QMargins> writtenFrameExtents(unsigned long window, unsigned long atom) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, atom, 0, 4, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data);
    std::optional<QMargins> extents;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands 32-bit items as longs: left, right, top, bottom.
        const auto* sides = reinterpret_cast<const long*>(data);
        extents = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    if (data) XFree(data);
    return extents;
}

bool tellsOfFrame(const void* message, unsigned long window, unsigned long atom) {
    if (!window) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            return change->window == window && change->atom == atom;
        }
        case XCB_REPARENT_NOTIFY:
            return static_cast<const xcb_reparent_notify_event_t*>(message)->window == window;
        default:
            return false;
    }
}

}  // namespace
}  // namespace pindle

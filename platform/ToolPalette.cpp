#include "platform/ToolPalette.h"

#include <QGuiApplication>
#include <QWidget>

// Xlib defines macros (None, Bool, Status) that clash with Qt's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pindle {

void markAsToolPalette(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    const auto id = static_cast<Window>(window->winId());
    // The palette type first; a window manager that does not know it takes the next.
    Atom types[] = {XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR", False),
                    XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False)};
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(types), 2);
    XFlush(display);
}

}  // namespace pindle

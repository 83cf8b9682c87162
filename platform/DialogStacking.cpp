#include "platform/DialogStacking.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/DesktopWindows.h"
#include "platform/HeldKeys.h"

namespace pindle {

namespace {

int depth = 0;
// The windows lowered by the outermost dialog, to be put on top again when it closes.
QList<QPointer<QWidget>>& lowered() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// The window system's flags of a window, changed without touching the widget's own flags:
// QWidget::setWindowFlags would hide the window, and the widget keeps asking to stay on top.
void setStaysOnTop(QWidget* window, bool onTop) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    handle->setFlags(onTop ? window->windowFlags()
                           : window->windowFlags() & ~Qt::WindowStaysOnTopHint);
}

}  // namespace

StayOnTopLowered::StayOnTopLowered() {
    if (depth++ > 0) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        setStaysOnTop(window, false);
        lowered().append(window);
    }
}

StayOnTopLowered::~StayOnTopLowered() {
    if (--depth > 0) return;
    for (const QPointer<QWidget>& window : lowered())
        if (window) {
            setStaysOnTop(window, true);
            window->raise();
        }
    lowered().clear();
}

bool StayOnTopLowered::active() {
    return depth > 0;
}

int runModal(QDialog& dialog) {
    StayOnTopLowered guard;
    KeysHeldBeforeDialog heldKeys;
    keepDialogOnScreen(&dialog);
    // A dialog of a window is tied to a lowered window that belongs to the same window (the
    // tool panel of the main window): the window manager then stacks the lowered window between
    // the two instead of under both, and it stays in sight.
    dialog.winId();
    QWindow* handle = dialog.windowHandle();
    if (handle && handle->transientParent())
        for (const QPointer<QWidget>& window : lowered())
            if (window && window->windowHandle() &&
                window->windowHandle()->transientParent() == handle->transientParent()) {
                handle->setTransientParent(window->windowHandle());
                break;
            }
    return dialog.exec();
}

}  // namespace pindle

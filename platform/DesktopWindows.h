#pragma once

#include <QRect>

class QWidget;

namespace pindle {

// Asks the window manager to treat a window as a tool palette torn off the main window:
// a title bar but no minimise or maximise button, so that it cannot be lost. Call before the
// window is first shown; window managers read the type when they map a window.
void markAsToolPalette(QWidget* window);

// Where a window of the outer rectangle `wanted` goes in `area` (the screen's available
// area): moved as little as it needs to lie inside, and only if it is still larger than
// the area, reduced to the area's size.
QRect fitIntoArea(const QRect& wanted, const QRect& area);

// Gives a top-level window the outer rectangle `outer` (frame included), fitted into the
// available area of its screen. The window manager adds the frame only after the window is
// mapped; until then the rectangle is the window's own, and once the frame is known it is
// applied again, frame included, once. Without a window manager the frame never comes and
// the inner size is the outer size.
void placeWindow(QWidget* window, const QRect& outer);

}  // namespace pindle

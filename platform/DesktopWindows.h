#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

namespace pindle {

// Where a window of the outer rectangle `wanted` goes in `area` (the screen's available
// area): moved as little as it needs to lie inside, and only if it is still larger than
// the area, reduced to the area's size.
QRect fitIntoArea(const QRect& wanted, const QRect& area);

// Where the tool panel goes: at `panel` fitted into `area`, unless it would then cover the
// title bar (with its minimise, maximise and close buttons) of the main window at `main`
// (fitted too). It then goes beside the main window where the area is wide enough, or
// otherwise just below the main window's title bar.
QRect placePanel(const QRect& panel, const QRect& main, const QRect& area);

// The frame the window manager put around a top-level window, as it wrote it on X11 (where
// Qt's own reading can lag behind), or as Qt knows it elsewhere; empty while not known.
QMargins windowFrame(const QWidget* window);

// Moves a top-level window so that its frame's top-left corner is at `place`, by placing its
// inside: Qt would place the frame with the frame it last read.
void moveFrameTo(QWidget* window, const QPoint& place);

// The available area of the screen a window is on (the primary screen's before it has one).
QRect availableAreaOf(const QWidget* window);

// A dialog never larger than the available area of its screen and, once framed, inside it
// (frame included): at a scale factor of 2 or on a small screen the file dialog was wider
// than the screen.
void keepDialogOnScreen(QWidget* dialog);

// Gives a top-level window the outer rectangle `outer` (frame included), fitted into the
// available area of its screen. The window manager adds the frame only after the window is
// mapped; until then the rectangle is the window's own, and once the frame is known it is
// applied again, frame included. Without a window manager the frame never comes and the
// inner size is the outer size. Without a rectangle the window keeps the place and size it
// has, moved and reduced into the available area once framed.
void placeWindow(QWidget* window, std::optional<QRect> outer);

}  // namespace pindle

#pragma once

class QWidget;

namespace pindle {

// Tells the window manager that a tool window is a tool palette torn off its main window
// (the desktop's toolbar window type): a title bar without minimise or maximise buttons.
// Window managers give a plain tool window (the utility type) both buttons, and a palette
// minimised or maximised on its own is one the user loses or cannot use; its owner still
// takes it along when minimised. Call after the native window exists and before it is shown:
// window managers read the type when they take a window. Does nothing off X11.
void markAsToolPalette(QWidget* window);

}  // namespace pindle

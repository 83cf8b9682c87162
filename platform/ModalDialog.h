#pragma once

class QDialog;

namespace pindle {

// Runs a dialog modally, kept on its screen and deaf to keys held down before it opened
// (HeldKeys.h); the dialog's result. The dialog is stacked by the window manager above the
// window that owns it, and above that window's tool panel.
int runModal(QDialog& dialog);

}  // namespace pindle

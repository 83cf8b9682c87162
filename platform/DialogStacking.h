#pragma once

class QDialog;

namespace pindle {

// Window managers keep a stay-on-top window (the tool panel) above every other window of the
// program, its dialogs and message boxes included, which would then open under it. While a
// dialog runs, the visible stay-on-top windows therefore step down to the normal layer, where
// the dialog, newest and owned by a window of the program, is stacked above them; when the
// last dialog closes they are put on top again. Nested dialogs share one lowering.
class StayOnTopLowered {
  public:
    StayOnTopLowered();
    ~StayOnTopLowered();
    StayOnTopLowered(const StayOnTopLowered&) = delete;
    StayOnTopLowered& operator=(const StayOnTopLowered&) = delete;

    // Whether a dialog is running, so that the stay-on-top windows are lowered.
    static bool active();
};

// Runs a dialog modally with the stay-on-top windows lowered, stacked just above the window
// it belongs to and its tool panel; the dialog's result.
int runModal(QDialog& dialog);

}  // namespace pindle

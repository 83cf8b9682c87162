/*
 * Keeps held keys filtered for the whole of exec, since heldKeys lives until the return.
 */
#include "platform/ModalDialog.h"

#include <QDialog>

#include "platform/DesktopWindows.h"
#include "platform/HeldKeys.h"

namespace pindle {

int runModal(QDialog& dialog) {
    KeysHeldBeforeDialog heldKeys;
    keepDialogOnScreen(&dialog);
    return dialog.exec();
}

}  // namespace pindle

// The history commands: Undo, Redo, Restore, and the question before changes are lost.
#include <QAction>

#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"
#include "platform/SpeedButton.h"

namespace pindle {

void TForm1::Undo1Click() {
    session_.undo();
}

void TForm1::Redo1Click() {
    session_.redo();
}

void TForm1::showHistoryState() {
    Undo1->setEnabled(session_.undoEnabled());
    SpeedButton5->setEnabled(session_.undoEnabled());
    Redo1->setEnabled(session_.redoEnabled());
    SpeedButton10->setEnabled(session_.redoEnabled());
}

// Restore is not pushed: afterwards the states before it are gone, so it asks first when
// the picture has unsaved changes.
void TForm1::RenewClick() {
    if (!confirmDiscard()) return;
    session_.setPicture(session_.restorepicture());
    session_.turnToPage(DeformPage);
    session_.resetHistory();
    returnFreedMemory();
}

// Save goes on only when the picture was written: a cancelled save dialog stays, and a failed
// write throws to the error guard, which ends the command that asked.
bool TForm1::confirmDiscard() {
    if (!hasUnsavedChanges()) return true;
    switch (platform_.askSaveDiscardCancel(this, programTitle(),
                                           tr("The picture has changes that are not saved."))) {
        case UnsavedAnswer::Save:
            return savePicture();
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

}  // namespace pindle

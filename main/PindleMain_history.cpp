// The picture history: push, Undo, Redo, Restore, and the question before changes are lost.
#include <QAction>

#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"
#include "tools/SpeedButton.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

namespace pindle {

void TForm1::backup() {
    sketchPending_ = false;
    history_.push(workArea_->picture());
    recipeRecorder_.pushed();
    setUndoEnabled(true);
    setRedoEnabled(false);
}

// Undo never enables Undo and Redo never enables Redo: the command clicked can only become
// disabled, and the other one enabled.
void TForm1::Undo1Click() {
    commitPendingSketch();
    if (std::optional<Picture> state = history_.undo()) {
        workArea_->setPicture(std::move(*state));
        recipeRecorder_.undone();
    }
    if (history_.undocount() == 0) setUndoEnabled(false);
    if (history_.redocount() > 0) setRedoEnabled(true);
}

void TForm1::Redo1Click() {
    commitPendingSketch();
    if (std::optional<Picture> state = history_.redo()) {
        workArea_->setPicture(std::move(*state));
        recipeRecorder_.redone();
    }
    if (history_.redocount() == 0) setRedoEnabled(false);
    if (history_.undocount() > 0) setUndoEnabled(true);
}

void TForm1::resetHistory() {
    sketchPending_ = false;
    setUndoEnabled(false);
    setRedoEnabled(false);
    history_.reset(workArea_->picture());
    recipeRecorder_.reset();
}

// A sketch not yet pushed is an edit like the others: Undo can go back from it, and it
// replaces what Redo would have brought back.
void TForm1::sketchChanged() {
    sketchPending_ = true;
    setUndoEnabled(true);
    setRedoEnabled(false);
}

void TForm1::dropPendingEdit() {
    if (!sketchPending_) return;
    sketchPending_ = false;
    setUndoEnabled(history_.undocount() > 0);
    setRedoEnabled(history_.redocount() > 0);
}

void TForm1::commitPendingSketch() {
    if (!sketchPending_) return;
    workArea_->settleFacePreview();
    backup();
}

// Restore is not pushed: afterwards the states before it are gone, so it asks first when
// the picture has unsaved changes.
void TForm1::RenewClick() {
    if (!confirmDiscard()) return;
    workArea_->setPicture(restorepicture_);
    tools_->setPage(0);
    resetHistory();
    returnFreedMemory();
}

bool TForm1::hasUnsavedChanges() const {
    // Pictures share the tiles an edit did not touch, so this compares only what changed.
    return !(workArea_->picture() == savedpicture_);
}

void TForm1::markSaved() {
    savedpicture_ = workArea_->picture();
}

bool TForm1::confirmDiscard() {
    if (!hasUnsavedChanges()) return true;
    return platform_.askYesNo(
        this, programTitle(),
        QStringLiteral("The picture has changes that are not saved. Discard them?"));
}

}  // namespace pindle

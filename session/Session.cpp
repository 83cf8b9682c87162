#include "session/Session.h"

#include "filters/Threshold.h"
#include "warp/WarpPass.h"

namespace pindle {

Session::Session(QObject* parent) : QObject(parent) {
    progress_.changed = [this] { emit progressChanged(); };
}

Session::~Session() = default;

void Session::setPicture(Picture picture) {
    picture_ = std::move(picture);
    emit pictureChanged(QRect());
}

void Session::commit(const WarpDestination& destination) {
    destination.commitInto(picture_);
    if (destination.isEmpty()) return;
    emit pictureChanged(QRect(destination.left(), destination.top(),
                              destination.right() - destination.left(),
                              destination.bottom() - destination.top()));
}

void Session::setUndoRedo(bool undo, bool redo) {
    undoEnabled_ = undo;
    redoEnabled_ = redo;
    emit historyChanged();
}

void Session::backup() {
    pendingEdit_ = false;
    history_.push(picture_);
    recipeRecorder_.pushed();
    setUndoRedo(true, false);
}

// Undo never enables Undo and Redo never enables Redo: the command used can only become
// disabled, and the other one enabled.
bool Session::undo() {
    commitPendingEdit();
    std::optional<Picture> state = history_.undo();
    if (state) {
        setPicture(std::move(*state));
        recipeRecorder_.undone();
    }
    setUndoRedo(history_.undocount() == 0 ? false : undoEnabled_,
                history_.redocount() > 0 ? true : redoEnabled_);
    return state.has_value();
}

bool Session::redo() {
    commitPendingEdit();
    std::optional<Picture> state = history_.redo();
    if (state) {
        setPicture(std::move(*state));
        recipeRecorder_.redone();
    }
    setUndoRedo(history_.undocount() > 0 ? true : undoEnabled_,
                history_.redocount() == 0 ? false : redoEnabled_);
    return state.has_value();
}

void Session::resetHistory() {
    pendingEdit_ = false;
    history_.reset(picture_);
    recipeRecorder_.reset();
    setUndoRedo(false, false);
}

void Session::startHistory() {
    history_.reset(picture_);
}

// A pending edit is an edit like the others: Undo can go back from it, and it replaces what
// Redo would have brought back.
void Session::pendingEditChanged() {
    pendingEdit_ = true;
    setUndoRedo(true, false);
}

void Session::dropPendingEdit() {
    if (!pendingEdit_) return;
    pendingEdit_ = false;
    setUndoRedo(history_.undocount() > 0, history_.redocount() > 0);
}

void Session::commitPendingEdit() {
    if (!pendingEdit_) return;
    settleFacePreview();
    backup();
}

bool Session::hasUnsavedChanges() const {
    // Pictures share the tiles an edit did not touch, so this compares only what changed.
    return !(picture_ == savedpicture_);
}

void Session::markSaved() {
    savedpicture_ = picture_;
}

void Session::release() {
    restorepicture_ = Picture();
    history_.release();
}

}  // namespace pindle

#pragma once

#include <QObject>
#include <QRect>

#include <array>
#include "picture/Picture.h"

#include "picture/Colour.h"
#include "session/HistoryRing.h"
#include "session/Progress.h"
#include "session/RecipeRecorder.h"
#include "session/ToolSettings.h"

namespace pindle {

class WarpDestination;

// What the program's windows share, without any widget: the picture, its six-state history
// with the restore point and the state last saved, the recipe that made it, and the tool
// settings. The windows are its views: they change it through these methods and repaint on
// its signals, so none of them needs another window to reach the picture or the history.
class Session : public QObject {
    Q_OBJECT
  public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    ToolSettings& settings() { return settings_; }
    const ToolSettings& settings() const { return settings_; }

    // What the tool panel shows and the effects read: the page (0 deform, 1 twist, 2 sketch,
    // 3 marking, 4 faces), the positions of its sliders TrackBar1 .. TrackBar6, and the
    // marking colour.
    int page() const { return page_; }
    void setPage(int page) { page_ = page; }
    int trackBar(int number) const { return trackBars_.at(std::size_t(number - 1)); }
    void setTrackBar(int number, int position) {
        trackBars_.at(std::size_t(number - 1)) = position;
    }
    Colour markingColour() const { return markingColour_; }
    void setMarkingColour(Colour colour) { markingColour_ = colour; }

    // The progress of the effect running; progressChanged tells of every change.
    Progress& progress() { return progress_; }

    // The picture shown and edited.
    const Picture& picture() const { return picture_; }
    // Replaces the picture as a whole (it may have another size).
    void setPicture(Picture picture);
    // The picture takes the destination's box.
    void commit(const WarpDestination& destination);

    // The history. backup pushes the picture; undo and redo step through the ring and show
    // the state reached (false when there is none); resetHistory makes the picture the only
    // state. A pending edit (the sketch's threshold, the face page's preview) changes the
    // picture without a push: it becomes one state when commitPendingEdit runs (on leaving
    // its page or before another edit), and can be dropped unpushed.
    void backup();
    bool undo();
    bool redo();
    void resetHistory();
    void pendingEditChanged();
    void commitPendingEdit();
    bool hasPendingEdit() const { return pendingEdit_; }
    void dropPendingEdit();
    // Whether Undo and Redo can be offered. Each changes only where the history moves in a
    // way that decides it: after Undo, Undo is disabled only when nothing is left to undo.
    bool undoEnabled() const { return undoEnabled_; }
    bool redoEnabled() const { return redoEnabled_; }
    const HistoryRing& history() const { return history_; }
    // The ring's slot 1 := the picture without touching Undo and Redo (the first show).
    void startHistory();

    const Picture& restorepicture() const { return restorepicture_; }
    void setRestorePicture(const Picture& picture) { restorepicture_ = picture; }

    // Whether the picture differs from the one last opened or saved (or shown at start).
    bool hasUnsavedChanges() const;
    // The picture now shown counts as saved.
    void markSaved();

    // The operations that made the picture since the last Open or Restore, kept along the
    // history.
    RecipeRecorder& recipeRecorder() { return recipeRecorder_; }
    const RecipeRecorder& recipeRecorder() const { return recipeRecorder_; }

    // Lets every picture but the one shown go (when the program closes).
    void release();

  signals:
    // The picture changed: `box` in picture pixels, or an empty box when it was replaced as a
    // whole.
    void pictureChanged(const QRect& box);
    // undoEnabled() or redoEnabled() may have changed.
    void historyChanged();
    // A pending edit is about to become a history state.
    void pendingEditSettling();
    // The progress's position or maximum changed.
    void progressChanged();

  private:
    void setUndoRedo(bool undo, bool redo);

    ToolSettings settings_;
    int page_ = 0;
    std::array<int, 6> trackBars_{};
    Colour markingColour_ = rgb(255, 0, 0);
    Progress progress_;
    Picture picture_;
    Picture restorepicture_;
    Picture savedpicture_;
    HistoryRing history_;
    bool pendingEdit_ = false;
    bool undoEnabled_ = false;
    bool redoEnabled_ = false;
    RecipeRecorder recipeRecorder_;
};

}  // namespace pindle

#pragma once

#include <QObject>
#include <QRect>

#include <array>
#include "picture/Picture.h"

#include "effects/EffectTable.h"
#include "faces/Detector.h"
#include "faces/FacePreview.h"
#include "picture/Colour.h"
#include "session/HistoryRing.h"
#include "session/Progress.h"
#include "session/RecipeRecorder.h"
#include "session/ToolSettings.h"

namespace pindle {

class SketchSource;
class WarpDestination;

// What the program's windows share, without any widget: the picture, its six-state history
// with the restore point and the state last saved, the recipe that made it, the tool
// settings with what the panel shows, the effects' progress, the sketch source and the face
// page's faces and preview. The windows are its views: they change it through these methods
// and repaint on its signals, so none of them needs another window.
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
    // Asks the tool panel to turn to a page (as if the user had), running its page change.
    void turnToPage(int page) { emit pageWanted(page); }
    int trackBar(int number) const { return trackBars_.at(std::size_t(number - 1)); }
    void setTrackBar(int number, int position) {
        trackBars_.at(std::size_t(number - 1)) = position;
    }
    Colour markingColour() const { return markingColour_; }
    void setMarkingColour(Colour colour) { markingColour_ = colour; }
    // The user chose the marking colour (or kept it): the text box takes it.
    void chooseMarkingColour(Colour colour) {
        markingColour_ = colour;
        emit markingColourChosen();
    }
    // The picture's tool tip for the tool chosen, and the tool's cursor.
    void showHint(const QString& hint) { emit hintChanged(hint); }
    void toolChosen() { emit toolChanged(); }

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

    // The effects (Session_effects.cpp). The click effect of the current selection at a press
    // point, with the panel's values; the smear from the press point (clickx, clicky) to
    // (x, y); the wave over the whole picture, which pushes its result itself. None of the
    // others pushes into the history.
    void applyClickEffect(const Effect& effect, int x, int y);
    void smear(int x, int y);
    void wave(int xscale, int yscale, int amplitude);
    // The sketch: startSketch makes the sketch source from the picture, threshold puts its
    // black-and-white form at a threshold into the picture as a pending edit.
    void startSketch();
    void threshold(int threshold);
    bool hasSketchSource() const { return sketchsource_ != nullptr; }
    // Lets the sketch source go and hands the memory back to the system.
    void releaseSketchSource();

    // The face page (Session_faces.cpp). findFaces looks for the faces of the picture; the
    // sliders preview their adjustment of every face (or of the face chosen) from the picture
    // as it was then, as a pending edit. applyFaces pushes it, cancelFaces brings the picture
    // back, leaveFaces pushes it and forgets the faces.
    int findFaces();
    void previewFaces(const faces::FaceSliders& sliders);
    void applyFaces();
    void cancelFaces();
    void leaveFaces();
    // A click at (x, y) chooses the face under it (or every face again).
    void chooseFace(int x, int y);
    const std::vector<faces::Face>& foundFaces() const { return faces_; }
    int chosenFace() const { return chosenFace_; }

  signals:
    // The picture changed: `box` in picture pixels, or an empty box when it was replaced as a
    // whole.
    void pictureChanged(const QRect& box);
    // undoEnabled() or redoEnabled() may have changed.
    void historyChanged();
    // The faces found or the face chosen changed.
    void facesChanged();
    void markingColourChosen();
    void hintChanged(const QString& hint);
    void pageWanted(int page);
    void toolChanged();
    // The progress's position or maximum changed.
    void progressChanged();

  private:
    void setUndoRedo(bool undo, bool redo);
    int panelValue(PanelInput input, int pressX, int pressY, int releaseX, int releaseY) const;
    // The picture takes the result.
    void commitResult(const EffectResult& result);
    // Sets the bar to its maximum and then to 0, as every deform does when it finishes.
    void resetProgress();
    void startFacePreview();
    // The face preview is about to be pushed: its effects go into the recipe, and the next
    // preview starts from it.
    void settleFacePreview();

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
    std::unique_ptr<SketchSource> sketchsource_;
    std::unique_ptr<faces::Detector> detector_;  // read on the first visit of the face page
    std::vector<faces::Face> faces_;
    int chosenFace_ = -1;  // -1: every face
    std::unique_ptr<faces::FacePreview> facePreview_;
    faces::FaceSliders faceSliders_;
};

}  // namespace pindle

#pragma once

#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "picture/Picture.h"

#include "effects/EffectTable.h"
#include "faces/Detector.h"
#include "faces/FacePreview.h"
#include "picture/Colour.h"
#include "session/Edit.h"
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

    // The tool settings, as the windows read them. They change through the requests below
    // (and tests may set them directly).
    ToolSettings& settings() { return settings_; }
    const ToolSettings& settings() const { return settings_; }

    // The tool panel's page turned to `page`, by the user or by code: a pending edit is kept
    // when the sketch page is left, the faces are forgotten when the face page is left, and
    // each page chooses its start tool: the deform page the spherical bulge with TrackBar1 and
    // TrackBar2, the twist page the right twirl with TrackBar3 and TrackBar4, the marking
    // page the line with width 3; entering the sketch page makes a new sketch source.
    void enterPage(int page);
    // The panel's tool choices: the deform family (radio buttons), the effect type (speed
    // buttons; the twirls and the smear also set whether the smear is on), the mark tool.
    void chooseEffectFamily(int effectfamily);
    void chooseEffectType(int effecttype);
    void chooseMarkTool(int marktool);
    // The windows' start values: the first deform chosen (the main window) and the pointer
    // circle's radius (the work area).
    void chooseFirstDeform();
    void startPointerCircle();
    // A left or right press on the picture at (x, y).
    void pressAt(int x, int y);

    // What the tool panel shows and the effects read: the page (a Page), the positions of its
    // sliders TrackBar1 .. TrackBar6, and the marking colour.
    int page() const { return page_; }
    void setPage(int page) { page_ = page; }
    // Asks the tool panel to turn to a page (as if the user had), running its page change.
    void turnToPage(int page) { emit pageWanted(page); }
    int trackBar(int number) const { return trackBars_.at(std::size_t(number - 1)); }
    // The slider's position as the panel shows it.
    void setTrackBar(int number, int position) {
        trackBars_.at(std::size_t(number - 1)) = position;
    }
    // The user moved a slider: TrackBar1 and TrackBar3 give the pointer circle's radius,
    // TrackBar6 the line's width and the pen's radius.
    void trackBarMoved(int number, int position);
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
    // Replaces the picture as a whole (it may have another size) without an edit: the start
    // picture, Open, Restore, a paste. The history is the caller's to reset.
    void setPicture(Picture picture);

    // The one door for changes of the picture: runs the edit, commits it, records it in the
    // recipe, makes it a history state when its step says so (a pending edit and the edits of
    // a press wait) and tells the windows. Throws the effect's errors; the picture, the
    // history and the recipe are then as they were.
    void apply(const Edit& edit);
    // The edits run one after the other on a copy of the picture, which takes the result as
    // one history state only when every one succeeded.
    void apply(std::span<const Edit> edits);
    // A recipe's steps, each turned into an edit at the picture's size when it runs (after
    // any zoom before it), as one history state. Throws RecipeError naming `place` and the
    // step, or the effect's error; nothing changes then.
    void applyRecipe(const Recipe& recipe, std::string_view place);
    // A frame of the live mirror becomes the picture: the edits run on `raw` as one history
    // state (Undo brings back the picture before), `raw` becomes the restore point and the
    // recipe starts from it with these edits, as after an Open. Throws the effects' errors;
    // nothing changes then.
    void takeSnapshot(const Picture& raw, std::span<const Edit> edits);
    // A left press on the picture ended: on the deform and twist pages, and with the line or
    // the pen on the marking page, the picture as the press left it becomes a history state.
    void pressEnded();
    // The pen stroke being drawn shows in the picture before it is applied: the box of the
    // stroke's picture that changed.
    void showStroke(const WarpDestination& box);

    // The history. Undo and redo step through the ring and show the state reached (false when
    // there is none); resetHistory makes the picture the only state. A pending edit (the
    // sketch's threshold, the face page's preview) changes the picture without a push: it
    // becomes one state when commitPendingEdit runs (on leaving its page or before another
    // edit), and can be dropped unpushed.
    bool undo();
    bool redo();
    void resetHistory();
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
    const RecipeRecorder& recipeRecorder() const { return recipeRecorder_; }

    // Lets every picture but the one shown go (when the program closes).
    void release();

    // The sketch: startSketch makes the sketch source from the picture (on entering the
    // sketch page); SketchThreshold edits put its black-and-white form into the picture.
    void startSketch();
    bool hasSketchSource() const { return sketchsource_ != nullptr; }
    // Lets the sketch source go and hands the memory back to the system.
    void releaseSketchSource();

    // The face page (Session_faces.cpp). findFaces looks for the faces of the picture; an edit
    // of the "face" effect with the Preview step shows the sliders' adjustment of every face
    // (or of the face chosen) from the picture as it was then, as a pending edit. applyFaces
    // pushes it, cancelFaces brings the picture back, leaveFaces pushes it and forgets the
    // faces.
    int findFaces();
    void applyFaces();
    void cancelFaces();
    void leaveFaces();
    // A click at (x, y) chooses the face under it (or every face again).
    void chooseFace(int x, int y);
    const std::vector<faces::Face>& foundFaces() const { return faces_; }
    int chosenFace() const { return chosenFace_; }
    // The face page's sliders as last moved (the live mirror follows them too).
    const faces::FaceSliders& faceSliders() const { return faceSliders_; }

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
    // Something the user should know about an edit that went through ("no face found").
    void note(const QString& text);

  private:
    // The picture takes the destination's box.
    void commit(const WarpDestination& destination);
    void backup();
    void pendingEditChanged();
    void setUndoRedo(bool undo, bool redo);
    // Runs an edit's effect or mark on `picture` and records it; the window's progress and
    // settings are left to the caller. Returns the effect's result (nothing for a mark, which
    // is drawn into `picture`).
    std::optional<EffectResult> run(const Edit& edit, Picture& picture, ProgressSink& progress);
    // Runs an edit on `picture` without progress and commits its result there.
    void runInto(const Edit& edit, Picture& picture);
    void applyAsOneState(const std::function<void(Picture&)>& work);
    // The faces of `picture` with the sliders of a "face" edit, expanded into their effects.
    void runFaces(const EffectEdit& edit, Picture& picture);
    // The edits with the window's own order of progress resets and settings.
    void applyPointerEffect(const Edit& edit, const EffectEdit& effect);
    void applyThreshold(int threshold);
    void previewFaces(const std::vector<int>& sliders);
    // The picture takes the result.
    void commitResult(const EffectResult& result);
    // Sets the bar to its maximum and then to 0, as every deform does when it finishes.
    void resetProgress();
    void startFacePreview();
    // The face finder, read on its first use.
    faces::Detector& detector();
    // The face preview is about to be pushed: its effects go into the recipe, and the next
    // preview starts from it.
    void settleFacePreview();
    // The effects a face adjustment made go into the recipe as plain effects.
    void recordFaceApplications(const std::vector<faces::EffectApplication>& applications,
                                int width, int height);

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

#pragma once

#include <QColor>
#include <QMdiSubWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "faces/FaceAdjustments.h"
#include "picture/Picture.h"
#include "workarea/PictureControl.h"

class QFont;
class QLabel;
class QScrollArea;
class QSlider;
class QTextEdit;
class QTimer;

namespace pindle {

class Platform;
class PointerCircle;
class Session;
struct ToolSettings;

// The work area: the one document window of the main window. It shows the session's picture
// in Image1 and turns mouse actions on it into edits, which the session applies, records and
// keeps (PointerEffects.h says which numbers the mouse and the sliders give each effect).
class TWork_area : public QMdiSubWindow, private PictureMouseTarget {
    Q_OBJECT
  public:
    TWork_area(Platform& platform, Session& session);
    ~TWork_area() override;

    QScrollArea* ScrollBox;  // the scrolling view around Image1
    PictureControl* Image1;
    QTimer* Timer1;

    const Picture& picture() const;
    void setPicture(Picture picture);
    // The picture's tool tip ("hint"); an empty text clears it.
    void setHint(const QString& hint);

    // Show behaviour, run when the window is first shown.
    void FormShow();

    // The picture's mouse handlers and the repeat timer, in the order the picture control
    // delivers them. They throw on failure; the guard is where the events come in.
    void Image1MouseDown(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void Image1Click();
    void Image1MouseUp(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void Image1MouseMove(ShiftState Shift, int X, int Y);
    void Timer1Timer();
    // What one tick of Timer1 runs, guarded; tests drive the ticks through it.
    void runTimer1Tick();

    // The click effects (deforms and twirls) are applied by dispatch: the deform page's
    // selection picks one, applied at the press point with the panel's sliders. The smear
    // runs from the press point (clickx, clicky) to the release point (x, y). The press's end
    // makes them one history state.
    void tumopic(int x, int y);
    // Whether the sketch page's sketch source is held (it is let go on leaving the page).
    bool hasSketchSource() const;

    // The picture's cursor for the current tool.
    void setsigncursor();

    // The face page: the points of the faces the session found are marked over the picture
    // (Work_area_s_faces.cpp); a click on the picture chooses the face under it.
    const std::vector<faces::Face>& foundFaces() const;
    int chosenFace() const;

    // The view scale (Work_area_s_view.cpp): how large the picture is shown, never a change
    // of the picture. "Fit" shows the whole picture in the work area (never enlarged) and
    // follows the work area's size; the steps go from 1/16 to 16.
    double viewScale() const { return Image1->viewScale(); }
    bool viewFits() const { return fitView_; }
    void setViewScale(double scale);
    void fitView();
    void actualSizeView() { setViewScale(1.0); }
    // One step larger or smaller, keeping the picture point under `anchor` (a point of the
    // scroll view's viewport) in place; without an anchor, the viewport's centre.
    void zoomViewIn(std::optional<QPoint> anchor = std::nullopt);
    void zoomViewOut(std::optional<QPoint> anchor = std::nullopt);
    // A new picture (opened, pasted) is shown whole: fitted when larger than the work area,
    // otherwise at 1:1.
    void showNewPicture();
    // Told whenever the view scale changes (for the status bar).
    std::function<void()> onViewScaleChanged;

    // The pointer circle, drawn over the picture on the work area's surface.
    PointerCircle* pointerCircle = nullptr;
    // The text tool's box on the picture, and the label that stamps its text.
    QTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    // The box's handlers, in box coordinates; they throw on failure.
    void Memo1MouseDown(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void Memo1MouseMove(ShiftState Shift, int X, int Y);
    void Memo1MouseUp(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void Memo1DblClick();
    // The colour the box's text is shown and stamped in.
    QColor memoFontColour() const;
    void setMemoFontColour(const QColor& colour);

  protected:
    void showEvent(QShowEvent* event) override;
    // The work area holds the picture: it cannot be closed.
    void closeEvent(QCloseEvent* event) override;

  private:
    void pictureMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y) override;
    void pictureMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y,
                        bool click) override;
    void pictureMouseMove(ShiftState shift, int x, int y) override;
    // Runs a handler under the error guard; a failure stops Timer1 first, so that no tick
    // comes while the message is open and none repeats the failing effect.
    void guarded(const std::function<void()>& handler);

    // Starts Timer1 unless it runs already (a restart would move its next tick).
    void enableTimer1();
    // Applies the click effect of the current selection at (x, y), if there is one.
    void dispatch(int x, int y);
    int page() const;

    // The pointer circle, the pen step, the marking press and release of the current
    // marktool (Work_area_s_marking.cpp).
    void buildMarking();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool memoEvent(QWidget* target, QEvent* event);
    QColor markingColour() const;
    QFont pictureFont(const QFont& shown) const;
    void erasecircle();
    void drawcircle();
    void circleStep(int X, int Y);
    void penStep(ShiftState Shift, int X, int Y);
    void penDisc(int X, int Y);
    void markingPress(int X, int Y);
    void markingRelease(int X, int Y);

    // The session's picture changed: Image1 repaints it, and a new size is fitted anew.
    void showPictureChange(const QRect& box);

    Platform& platform_;
    Session& session_;
    const ToolSettings& settings_;
    QSize shownSize_;  // the size of the picture when it was last shown whole
    bool shown_ = false;

    void showFaceMarks();
    bool fitView_ = false;
    void stepView(int direction, std::optional<QPoint> anchor);
    double fitScale() const;

    // The line's start, pen and colour from its press to its release.
    bool linePressed_ = false;
    QPoint lineStart_;
    int lineWidth_ = 0;
    Colour lineColour_ = 0;
    // The picture with the pen stroke in progress, from the pen's press to its release, and
    // the stroke's disc radius and colour.
    std::optional<Picture> penbuffer;
    int penRadius_ = 0;
    QPoint penLast_;  // where the pen's last disc was stamped
    Colour penColour_ = 0;
    // The stroke's disc centres in order, for the recipe.
    std::vector<QPoint> penPoints_;
    // The text box being moved or resized with the left button, from the point in the box
    // where that started.
    // Whether the window's last press on the picture or the box was on the box.
    bool memoPressedLast_ = false;
    bool memomove = false;
    bool memosize = false;
    int memodragx = 0;
    int memodragy = 0;
};

}  // namespace pindle

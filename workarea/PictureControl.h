#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

#include "picture/Picture.h"

namespace pindle {

// The mouse buttons and keys held at a mouse event, and whether a press is the second press
// of a double click.
struct ShiftState {
    bool left = false;
    bool right = false;
    bool middle = false;
    bool doubleClick = false;
    Qt::KeyboardModifiers keys;
};

// Who receives the picture's mouse events, already in the order the handlers rely on.
class PictureMouseTarget {
  public:
    virtual ~PictureMouseTarget() = default;
    virtual void pictureMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y) = 0;
    // A release; `click` says whether the click comes before the mouse-up.
    virtual void pictureMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y,
                                bool click) = 0;
    virtual void pictureMouseMove(ShiftState shift, int x, int y) = 0;
};

// The picture control: shows its owner's picture, always has its size, paints only the part
// asked for, and turns Qt's mouse events into press, click, release and move in this order:
// - a press of any button over the picture is delivered (the second press of a double
//   click too, which Qt sends as a double-click event);
// - after a left press the control holds the mouse until the left release: moves and
//   releases are delivered wherever the pointer is; otherwise only over the picture (Qt
//   also holds the mouse after other presses; what falls outside is dropped);
// - a left release after a left press delivers the click first, when it lies over the
//   picture and the press was not the second press of a double click.
class PictureControl : public QWidget {
  public:
    explicit PictureControl(QWidget* parent);

    void setTarget(PictureMouseTarget* target) { target_ = target; }
    // Another control of the window took a press. Qt pairs two quick presses on different
    // controls of one window into a double click; the double-click event that follows here
    // is then this control's first press, with a click at its release.
    void pressElsewhere() { pressedLast_ = false; }

    // Told of every area the control paints anew because its picture changed, in the
    // control's coordinates (for a new size, the old and the new area).
    void setRepaintHandler(std::function<void(const QRegion&)> handler) {
        repainted_ = std::move(handler);
    }

    const Picture& picture() const { return *shown_; }
    // Shows a picture kept elsewhere (the session's); the owner tells the control of every
    // change through pictureReplaced and pictureChanged.
    void showPictureOf(const Picture& picture);
    // The picture shown was replaced as a whole: the control takes its size and repaints.
    void pictureReplaced();
    // The box (in picture pixels) of the picture shown changed: only that box is repainted.
    void pictureChanged(const QRect& pictureBox);
    // The view scale: the control shows the picture that many times its size, never changing
    // the picture. Mouse positions reach the target as picture pixels at every scale.
    double viewScale() const { return scale_; }
    void setViewScale(double scale);
    // A picture point's place on the control (the top-left corner of its pixel), and back.
    QPoint toView(QPoint picturePoint) const;
    QRect toView(const QRect& pictureRect) const;
    QPoint toPicture(QPoint viewPoint) const;
    // Marks drawn over the picture, never into it (the face page's points), in picture
    // coordinates; the marks of `highlighted` (an index into groups) stand out.
    void setMarks(std::vector<std::vector<QPointF>> groups, int highlighted = -1);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void press(QMouseEvent* event, bool secondPress);
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < picture().width() && y < picture().height();
    }
    QSize viewSize() const;
    QPoint pixelOf(const QMouseEvent* event) const;

    // The picture shown, kept by its owner; an empty one until then.
    const Picture* shown_ = &noPicture_;
    static inline const Picture noPicture_;
    double scale_ = 1.0;
    std::vector<std::vector<QPointF>> marks_;
    int highlighted_ = -1;
    PictureMouseTarget* target_ = nullptr;
    std::function<void(const QRegion&)> repainted_;
    bool leftHeld_ = false;      // a left press on the picture holds the mouse
    bool clickPending_ = false;  // that press may still end in a click
    bool pressedLast_ = false;   // the window's last press was on this control
};

}  // namespace pindle

#pragma once

#include <QPen>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace pindle {

// Whether a move of the pointer to (x, y) on a width x height picture shows the circle: the
// pointer must lie at least 3 pixels inside the picture on every side.
constexpr bool pointerCircleShown(int x, int y, int width, int height) {
    return x >= 3 && x <= width - 3 && y >= 3 && y <= height - 3;
}

// The pointer circle: a thin black circle drawn over the picture and never into it. Qt
// cannot paint on a parent over its children, so the circle lives on a transparent widget
// that covers its parent (the widget that holds the picture), stays above the parent's other
// children and lets every mouse event through to what lies beneath.
//
// The six fields are in the parent's coordinates and describe the circle drawn last: its
// bounding square, right and bottom edges excluded, and the point where its outline starts
// and ends (the square's lower-left corner).
class PointerCircle : public QWidget {
    Q_OBJECT

  public:
    explicit PointerCircle(QWidget* parent);

    int circleleft = -200;
    int circletop = -200;
    int circleright = -200;
    int circlebottom = -200;
    int circlearcx = -200;
    int circlearcy = -200;
    // The pen the circle is drawn with: one pixel, solid, black.
    QPen pen{Qt::black, 1, Qt::SolidLine};

    // Sets the six fields for a circle of radius r around (x, y), parent coordinates.
    void placecircle(int x, int y, int r);
    // Removes the circle drawn last: its recorded square is repainted from what lies
    // beneath, so nothing of it is left.
    void erasecircle();
    // Draws the outline of the ellipse inscribed in the recorded square, 1 pixel, black.
    void drawcircle();

    // The picture beneath was painted anew over `area` (parent coordinates): the part of the
    // circle there is gone, and comes back only with the next drawcircle().
    void paintedOver(const QRegion& area);

    bool circleShown() const { return shown_; }
    // The square of the six fields, right and bottom edges excluded.
    QRect square() const;
    // The square of the circle on the screen (empty when none is).
    QRect drawnSquare() const { return shown_ ? drawn_ : QRect(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool shown_ = false;
    QRect drawn_;      // the square as it was when the circle was drawn
    QRegion covered_;  // where the picture has been painted over it since
};

}  // namespace pindle

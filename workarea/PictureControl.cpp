#include "workarea/PictureControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "workarea/PictureImage.h"

namespace pindle {

namespace {

ShiftState shiftOf(const QMouseEvent* event, bool secondPress) {
    ShiftState s;
    s.left = event->buttons().testFlag(Qt::LeftButton);
    s.right = event->buttons().testFlag(Qt::RightButton);
    s.middle = event->buttons().testFlag(Qt::MiddleButton);
    s.doubleClick = secondPress;
    s.keys = event->modifiers();
    return s;
}

}  // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // moves without a button held are delivered too
    resize(0, 0);
}

QSize PictureControl::viewSize() const {
    return {viewOfPictureSize(picture().width(), scale_),
            viewOfPictureSize(picture().height(), scale_)};
}

// Mouse positions are whole picture pixels: the one under the middle of the pointer's pixel
// at the view scale.
QPoint PictureControl::pixelOf(const QMouseEvent* event) const {
    const QPointF at = event->position();
    return toPicture(
        QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))));
}

QPoint PictureControl::toView(QPoint p) const {
    return {static_cast<int>(std::floor(p.x() * scale_)),
            static_cast<int>(std::floor(p.y() * scale_))};
}

QRect PictureControl::toView(const QRect& r) const {
    if (scale_ == 1.0) return r;
    const QPoint topLeft = toView(r.topLeft());
    const QPoint end(static_cast<int>(std::ceil((r.right() + 1) * scale_)),
                     static_cast<int>(std::ceil((r.bottom() + 1) * scale_)));
    return QRect(topLeft, end - QPoint(1, 1));
}

QPoint PictureControl::toPicture(QPoint v) const {
    return {pictureOfView(v.x(), scale_), pictureOfView(v.y(), scale_)};
}

void PictureControl::setViewScale(double scale) {
    if (scale == scale_) return;
    const QRegion old(rect());
    scale_ = scale;
    if (viewSize() != size()) resize(viewSize());
    update();
    if (repainted_) repainted_(old.united(rect()));
}

void PictureControl::showPictureOf(const Picture& picture) {
    shown_ = &picture;
    pictureReplaced();
}

void PictureControl::pictureReplaced() {
    const QRegion old(rect());
    if (viewSize() != size()) resize(viewSize());
    update();
    if (repainted_) repainted_(old.united(rect()));
}

void PictureControl::pictureChanged(const QRect& pictureBox) {
    if (pictureBox.isEmpty()) return;
    const QRect box = toView(pictureBox);
    update(box);
    if (repainted_) repainted_(QRegion(box));
}

void PictureControl::paintEvent(QPaintEvent* event) {
    // Only the asked-for part is made: a large picture costs what is visible.
    const QRect area = event->rect().intersected(QRect(QPoint(0, 0), viewSize()));
    if (area.isEmpty()) return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), viewArea(picture(), area, scale_));
    if (marks_.empty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t g = 0; g < marks_.size(); ++g) {
        const QColor colour = int(g) == highlighted_ ? QColor(255, 215, 0) : QColor(0, 220, 255);
        for (const QPointF& p : marks_[g]) {
            const QPointF at = p * scale_;
            painter.setPen(QPen(Qt::black, 3));
            painter.drawEllipse(at, 4, 4);
            painter.setPen(QPen(colour, 1.5));
            painter.drawEllipse(at, 4, 4);
        }
    }
}

void PictureControl::setMarks(std::vector<std::vector<QPointF>> groups, int highlighted) {
    marks_ = std::move(groups);
    highlighted_ = highlighted;
    update();
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    press(event, false);
}

// Qt sends the second press of a double click as a double-click event (press, release,
// double-click, release); it is a press like any other, but its release makes no click.
// When the first press went to another control, it is a first press.
void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    press(event, pressedLast_);
}

void PictureControl::press(QMouseEvent* event, bool secondPress) {
    event->accept();
    pressedLast_ = true;
    const QPoint at = pixelOf(event);
    const int x = at.x();
    const int y = at.y();
    if (!leftHeld_ && !inside(x, y)) return;
    if (event->button() == Qt::LeftButton) {
        leftHeld_ = true;
        clickPending_ = !secondPress;
    }
    if (target_) target_->pictureMouseDown(event->button(), shiftOf(event, secondPress), x, y);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = pixelOf(event);
    const int x = at.x();
    const int y = at.y();
    bool click = false;
    if (event->button() == Qt::LeftButton && leftHeld_) {
        click = clickPending_ && inside(x, y);
        leftHeld_ = false;
        clickPending_ = false;
    } else if (!leftHeld_ && !inside(x, y)) {
        return;
    }
    if (target_) target_->pictureMouseUp(event->button(), shiftOf(event, false), x, y, click);
}

void PictureControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A left release that never arrived (a window took the mouse meanwhile) ends the hold.
    if (leftHeld_ && !event->buttons().testFlag(Qt::LeftButton)) {
        leftHeld_ = false;
        clickPending_ = false;
    }
    const QPoint at = pixelOf(event);
    const int x = at.x();
    const int y = at.y();
    if (!leftHeld_ && !inside(x, y)) return;
    if (target_) target_->pictureMouseMove(shiftOf(event, false), x, y);
}

}  // namespace pindle

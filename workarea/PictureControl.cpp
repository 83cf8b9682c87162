#include "workarea/PictureControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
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

// Mouse positions are whole picture pixels.
int pixelX(const QMouseEvent* event) {
    return static_cast<int>(std::floor(event->position().x()));
}
int pixelY(const QMouseEvent* event) {
    return static_cast<int>(std::floor(event->position().y()));
}

}  // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // moves without a button held are delivered too
    resize(0, 0);
}

void PictureControl::setPicture(Picture picture) {
    picture_ = std::move(picture);
    const QRegion old(rect());
    const QSize size(picture_.width(), picture_.height());
    if (size != this->size()) resize(size);
    update();
    if (repainted_) repainted_(old.united(rect()));
}

void PictureControl::commit(const WarpDestination& destination) {
    destination.commitInto(picture_);
    if (destination.isEmpty()) return;
    const QRect box(destination.left(), destination.top(), destination.right() - destination.left(),
                    destination.bottom() - destination.top());
    update(box);
    if (repainted_) repainted_(QRegion(box));
}

void PictureControl::paintEvent(QPaintEvent* event) {
    // Only the asked-for part is converted: a large picture costs what is visible.
    const QRect area = event->rect().intersected(QRect(0, 0, picture_.width(), picture_.height()));
    if (area.isEmpty()) return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), pictureArea(picture_, area));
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
    const int x = pixelX(event);
    const int y = pixelY(event);
    if (!leftHeld_ && !inside(x, y)) return;
    if (event->button() == Qt::LeftButton) {
        leftHeld_ = true;
        clickPending_ = !secondPress;
    }
    if (target_) target_->pictureMouseDown(event->button(), shiftOf(event, secondPress), x, y);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const int x = pixelX(event);
    const int y = pixelY(event);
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
    const int x = pixelX(event);
    const int y = pixelY(event);
    if (!leftHeld_ && !inside(x, y)) return;
    if (target_) target_->pictureMouseMove(shiftOf(event, false), x, y);
}

}  // namespace pindle

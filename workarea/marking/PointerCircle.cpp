#include "workarea/marking/PointerCircle.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

namespace pindle {

PointerCircle::PointerCircle(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
    show();
}

void PointerCircle::placecircle(int x, int y, int r) {
    circleleft = x - r;
    circletop = y - r;
    circleright = x + r;
    circlebottom = y + r;
    circlearcx = x - r;
    circlearcy = y + r;
}

QRect PointerCircle::square() const {
    return QRect(QPoint(circleleft, circletop), QPoint(circleright - 1, circlebottom - 1));
}

void PointerCircle::erasecircle() {
    // Only the square is repainted, and the repaint is merged with the one of the next
    // drawcircle(): moving the circle costs two squares whatever the picture's size, and
    // the screen never shows the picture without the circle in between (no flicker).
    if (!shown_) return;
    shown_ = false;
    update(drawn_);
}

void PointerCircle::drawcircle() {
    if (shown_) update(drawn_);  // one circle at a time
    shown_ = true;
    drawn_ = square();
    covered_ = QRegion();
    update(drawn_);
}

void PointerCircle::paintedOver(const QRegion& area) {
    if (!shown_) return;
    const QRegion hidden = area.intersected(drawn_);
    if (hidden.isEmpty()) return;
    covered_ += hidden;
    update(hidden);
}

void PointerCircle::paintEvent(QPaintEvent* event) {
    if (!shown_ || !event->rect().intersects(drawn_)) return;
    QPainter painter(this);
    if (!covered_.isEmpty()) painter.setClipRegion(QRegion(drawn_).subtracted(covered_));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // An aliased outline of QRect(x, y, w, h) covers columns x .. x + w, so the square's
    // excluded right and bottom edges are one less.
    painter.drawEllipse(drawn_.adjusted(0, 0, -1, -1));
}

bool PointerCircle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();  // stay above a picture control or text box added later
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pindle

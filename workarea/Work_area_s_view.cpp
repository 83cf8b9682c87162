// The view scale: how large the picture is shown, never a change of the picture.
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cmath>

#include "session/Session.h"
#include "workarea/PictureImage.h"
#include "workarea/Work_area_s.h"
#include "workarea/marking/PointerCircle.h"

namespace pindle {

namespace {

// The steps of the view, smallest first.
constexpr std::array<double, 17> kSteps = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3,
                                           1.0 / 2,  2.0 / 3,  1.0,     1.5,     2.0,     3.0,
                                           4.0,      6.0,      8.0,     12.0,    16.0};

}  // namespace

const Picture& TWork_area::picture() const {
    return session_.picture();
}

void TWork_area::setPicture(Picture picture) {
    session_.setPicture(std::move(picture));
}

// In fit view a picture of another size is fitted anew.
void TWork_area::showPictureChange(const QRect& box) {
    if (!box.isEmpty()) {
        Image1->pictureChanged(box);
        return;
    }
    const QSize size(picture().width(), picture().height());
    const bool resized = size != shownSize_;
    shownSize_ = size;
    Image1->pictureReplaced();
    if (fitView_ && resized) fitView();
}

double TWork_area::fitScale() const {
    const QSize room = ScrollBox->maximumViewportSize();
    const Picture& p = picture();
    if (p.isEmpty() || room.isEmpty()) return 1.0;
    double scale =
        std::min({1.0, double(room.width()) / p.width(), double(room.height()) / p.height()});
    scale = std::clamp(scale, kSteps.front(), 1.0);
    // room / width times width can round to a little more than room, and the view's size,
    // rounded up, would then be one pixel too large: a scroll bar for nothing.
    while (scale > kSteps.front() && (viewOfPictureSize(p.width(), scale) > room.width() ||
                                      viewOfPictureSize(p.height(), scale) > room.height()))
        scale = std::nextafter(scale, 0.0);
    return scale;
}

void TWork_area::setViewScale(double scale) {
    fitView_ = false;
    scale = std::clamp(scale, kSteps.front(), kSteps.back());
    if (scale != Image1->viewScale()) {
        pointerCircle->erasecircle();
        Image1->setViewScale(scale);
    }
    if (onViewScaleChanged) onViewScaleChanged();
}

void TWork_area::fitView() {
    const double scale = fitScale();
    if (scale != Image1->viewScale()) {
        pointerCircle->erasecircle();
        Image1->setViewScale(scale);
    }
    fitView_ = true;
    if (onViewScaleChanged) onViewScaleChanged();
}

void TWork_area::showNewPicture() {
    const QSize room = ScrollBox->maximumViewportSize();
    if (picture().width() > room.width() || picture().height() > room.height())
        fitView();
    else
        setViewScale(1.0);
}

void TWork_area::zoomViewIn(std::optional<QPoint> anchor) {
    stepView(+1, anchor);
}

void TWork_area::zoomViewOut(std::optional<QPoint> anchor) {
    stepView(-1, anchor);
}

void TWork_area::stepView(int direction, std::optional<QPoint> anchor) {
    const double now = Image1->viewScale();
    double next = now;
    if (direction > 0) {
        const auto up = std::upper_bound(kSteps.begin(), kSteps.end(), now * 1.0001);
        if (up != kSteps.end()) next = *up;
    } else {
        const auto down = std::lower_bound(kSteps.begin(), kSteps.end(), now / 1.0001);
        if (down != kSteps.begin()) next = *(down - 1);
    }
    QWidget* viewport = ScrollBox->viewport();
    const QPoint at = anchor.value_or(viewport->rect().center());
    // The picture point under the anchor, in picture pixels with fractions.
    const QPointF onPicture = QPointF(at - Image1->pos()) / now;
    setViewScale(next);
    const QPointF nowAt = onPicture * next + QPointF(Image1->pos());
    const QPointF shift = nowAt - QPointF(at);
    ScrollBox->horizontalScrollBar()->setValue(ScrollBox->horizontalScrollBar()->value() +
                                               qRound(shift.x()));
    ScrollBox->verticalScrollBar()->setValue(ScrollBox->verticalScrollBar()->value() +
                                             qRound(shift.y()));
}

}  // namespace pindle

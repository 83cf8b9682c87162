#include "tools/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

namespace pindle {

ProgressBar::ProgressBar(QProgressBar* widget) : widget_(widget) {
    widget_->setTextVisible(false);
    mirror();
}

void ProgressBar::setPosition(int position) {
    position_ = std::clamp(position, 0, maximum_);
    mirror();
}

void ProgressBar::setMaximum(int maximum) {
    maximum_ = std::max(maximum, 0);
    position_ = std::min(position_, maximum_);
    mirror();
}

void ProgressBar::step() {
    if (position_ < maximum_) {
        ++position_;
        mirror();
    }
}

void ProgressBar::stepWrapping() {
    ++position_;
    if (position_ >= maximum_) position_ = 0;
    mirror();
}

// Called many times per effect: the widget is told every value (it draws the last one when
// the handler has ended), but repainted at once only when the filled part has changed by a
// pixel and a frame's time has passed, so that a short effect is not slowed down by drawing
// its bar. repaint() draws this one widget now and processes no event, so no other handler
// can run inside an effect.
void ProgressBar::mirror() {
    // A range of 0 .. 0 would make the widget show its busy animation.
    const int shownMaximum = std::max(maximum_, 1);
    if (widget_->maximum() != shownMaximum || widget_->minimum() != 0)
        widget_->setRange(0, shownMaximum);
    widget_->setValue(position_);
    const int fill =
        maximum_ == 0
            ? 0
            : static_cast<int>(static_cast<long long>(widget_->width()) * position_ / maximum_);
    constexpr qint64 kFrameMilliseconds = 40;
    if (fill != paintedFill_ && widget_->isVisible() &&
        (!sincePaint_.isValid() || sincePaint_.elapsed() >= kFrameMilliseconds)) {
        paintedFill_ = fill;
        sincePaint_.start();
        widget_->repaint();
    }
}

}  // namespace pindle

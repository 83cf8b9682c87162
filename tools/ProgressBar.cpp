#include "tools/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

namespace pindle {

ProgressBar::ProgressBar(QProgressBar* widget, Progress& progress)
    : widget_(widget), progress_(progress) {
    widget_->setTextVisible(false);
    mirror();
}

// Called many times per effect: the widget is told every value (it draws the last one when
// the handler has ended), but repainted at once only when the filled part has changed by a
// pixel and a frame's time has passed, so that a short effect is not slowed down by drawing
// its bar. repaint() draws this one widget now and processes no event, so no other handler
// can run inside an effect.
void ProgressBar::mirror() {
    // A range of 0 .. 0 would make the widget show its busy animation.
    const int maximum = progress_.maximum();
    const int position = progress_.position();
    const int shownMaximum = std::max(maximum, 1);
    if (widget_->maximum() != shownMaximum || widget_->minimum() != 0)
        widget_->setRange(0, shownMaximum);
    widget_->setValue(position);
    const int fill =
        maximum == 0
            ? 0
            : static_cast<int>(static_cast<long long>(widget_->width()) * position / maximum);
    constexpr qint64 kFrameMilliseconds = 40;
    if (fill != paintedFill_ && widget_->isVisible() &&
        (!sincePaint_.isValid() || sincePaint_.elapsed() >= kFrameMilliseconds)) {
        paintedFill_ = fill;
        sincePaint_.start();
        widget_->repaint();
    }
}

}  // namespace pindle

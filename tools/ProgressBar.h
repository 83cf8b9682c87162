#pragma once

#include <QElapsedTimer>

#include "warp/WarpPass.h"

class QProgressBar;

namespace pindle {

// The tool panel's progress bar. Its position and maximum are kept here, with the position
// always inside 0 .. maximum (a value outside gives the nearest bound), and mirrored to the
// widget, which would ignore an out-of-range value instead of clamping it. The effects step
// it while they run; the widget is repainted on its own when its drawing changes, without
// processing any event.
class ProgressBar final : public ProgressSink {
  public:
    explicit ProgressBar(QProgressBar* widget);

    int position() const { return position_; }
    int maximum() const { return maximum_; }
    void setPosition(int position);
    void setMaximum(int maximum);

    void step() override;
    void stepWrapping() override;

  private:
    void mirror();

    QProgressBar* widget_;
    int position_ = 0;
    int maximum_ = 500;
    int paintedFill_ = -1;  // filled width in pixels when last repainted
    QElapsedTimer sincePaint_;
};

}  // namespace pindle

#pragma once

#include <QElapsedTimer>

#include "session/Progress.h"

class QProgressBar;

namespace pindle {

// The tool panel's progress bar: a view of the session's progress, which the effects step
// while they run. The widget is told every value and repainted on its own when its drawing
// changes, without processing any event. It would ignore an out-of-range value instead of
// clamping it, so the position is kept by the session's progress.
class ProgressBar final : public ProgressSink {
  public:
    ProgressBar(QProgressBar* widget, Progress& progress);

    int position() const { return progress_.position(); }
    int maximum() const { return progress_.maximum(); }
    void setPosition(int position) { progress_.setPosition(position); }
    void setMaximum(int maximum) { progress_.setMaximum(maximum); }

    void step() override { progress_.step(); }
    void stepWrapping() override { progress_.stepWrapping(); }

    // Shows the progress's position and maximum; run on every change.
    void mirror();

  private:
    QProgressBar* widget_;
    Progress& progress_;
    int paintedFill_ = -1;  // filled width in pixels when last repainted
    QElapsedTimer sincePaint_;
};

}  // namespace pindle

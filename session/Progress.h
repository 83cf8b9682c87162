#pragma once

#include <functional>

#include "warp/WarpPass.h"

namespace pindle {

// The progress of the effect running: a position always inside 0 .. maximum (a value outside
// gives the nearest bound). The effects step it while they run; whoever shows it is told of
// every change through `changed`.
class Progress final : public ProgressSink {
  public:
    int position() const { return position_; }
    int maximum() const { return maximum_; }
    void setPosition(int position);
    void setMaximum(int maximum);

    void step() override;
    void stepWrapping() override;

    std::function<void()> changed;

  private:
    void tell() {
        if (changed) changed();
    }

    int position_ = 0;
    int maximum_ = 500;
};

}  // namespace pindle

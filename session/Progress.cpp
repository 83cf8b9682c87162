/*
 * Keeps the position within 0..maximum and calls changed after each change. step stops at the
 * maximum; stepWrapping goes back to 0 on reaching it.
 */
#include "session/Progress.h"

#include <algorithm>

namespace pindle {

void Progress::setPosition(int position) {
    position_ = std::clamp(position, 0, maximum_);
    tell();
}

void Progress::setMaximum(int maximum) {
    maximum_ = std::max(maximum, 0);
    position_ = std::min(position_, maximum_);
    tell();
}

void Progress::step() {
    if (position_ < maximum_) {
        ++position_;
        tell();
    }
}

void Progress::stepWrapping() {
    ++position_;
    if (position_ >= maximum_) position_ = 0;
    tell();
}

}  // namespace pindle

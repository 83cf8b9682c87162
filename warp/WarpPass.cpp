#include "warp/WarpPass.h"

#include <algorithm>
#include <stdexcept>

namespace pindle {

WarpDestination::WarpDestination(const Picture& picture, std::int64_t left, std::int64_t top,
                                 std::int64_t right, std::int64_t bottom) {
    left = std::clamp<std::int64_t>(left, 0, picture.width());
    right = std::clamp<std::int64_t>(right, 0, picture.width());
    top = std::clamp<std::int64_t>(top, 0, picture.height());
    bottom = std::clamp<std::int64_t>(bottom, 0, picture.height());
    if (right <= left || bottom <= top) return;
    left_ = static_cast<int>(left);
    right_ = static_cast<int>(right);
    top_ = static_cast<int>(top);
    bottom_ = static_cast<int>(bottom);
    const int w = right_ - left_;
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(bottom_ - top_) * 3);
    for (int y = top_; y < bottom_; ++y)
        picture.readRow(y, left_, w, &pixels_[static_cast<std::size_t>((y - top_) * w) * 3]);
}

WarpDestination WarpDestination::aroundDisc(const Picture& picture, std::int64_t cx,
                                            std::int64_t cy, std::int64_t reach) {
    return WarpDestination(picture, cx - reach, cy - reach, cx + reach + 1, cy + reach + 1);
}

void WarpDestination::commitInto(Picture& picture) const {
    if (isEmpty()) return;
    if (right_ > picture.width() || bottom_ > picture.height())
        throw std::logic_error("warp destination does not fit the picture");
    const int w = right_ - left_;
    for (int y = top_; y < bottom_; ++y)
        picture.writeRow(y, left_, w, &pixels_[static_cast<std::size_t>((y - top_) * w) * 3]);
}

}  // namespace pindle

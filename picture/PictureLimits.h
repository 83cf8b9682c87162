#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pindle {

// The largest picture the program holds: 2^28 pixels (768 MB of 24-bit pixels).
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

inline bool pictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && (width == 0 || height <= kMaxPixels / width);
}

// A picture refused for its size, before anything was allocated.
class PictureTooLarge : public std::runtime_error {
  public:
    PictureTooLarge(std::int64_t width, std::int64_t height)
        : std::runtime_error("Picture too large: " + std::to_string(width) + " x " +
                             std::to_string(height)),
          width_(width),
          height_(height) {}
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

  private:
    std::int64_t width_;
    std::int64_t height_;
};

}  // namespace pindle

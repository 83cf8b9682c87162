#pragma once

#include <cstdint>
#include <optional>

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle::reference {

// Wave: every pixel (x, y) takes, without interpolation, the pixel
// (x + amplitude*sin(y/yscale), y + amplitude*cos(x/xscale)) rounded and folded into the
// picture. Returns nullopt when xscale or yscale is 0 (nothing changes); otherwise the
// whole-picture destination, empty for an empty picture. Steps `progress` with
// stepWrapping once per column.
std::optional<WarpDestination> WaveWrap(const Picture& picture, int xscale, int yscale,
                                        int amplitude, ProgressSink& progress);

// The wave's source pixel of (x, y), as the pass computes it; for tests.
class WaveGeometry {
  public:
    // xscale and yscale must not be 0; the picture must not be empty.
    WaveGeometry(int width, int height, int xscale, int yscale, int amplitude);
    struct Pixel {
        std::int64_t x, y;
    };
    Pixel source(int x, int y) const;

    // The folds of whole coordinates: a column beyond the right edge wraps by W, one left of
    // 0 to the right edge one place short of a true wrap; rows the same, except that below
    // the bottom edge they wrap by H - 1 (to row 0 on a picture one row high).
    static std::int64_t foldColumn(std::int64_t x, int width);
    static std::int64_t foldRow(std::int64_t y, int height);

    // amplitude*sin(y/yscale) and amplitude*cos(x/xscale), in extended precision.
    long double horizontalShift(int y) const;
    long double verticalShift(int x) const;

  private:
    int width_, height_, xscale_, yscale_, amplitude_;
};

}  // namespace pindle::reference

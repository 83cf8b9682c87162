#include "tests/reference/old/Wave.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/Precision.h"

namespace pindle::reference {

WaveGeometry::WaveGeometry(int width, int height, int xscale, int yscale, int amplitude)
    : width_(width), height_(height), xscale_(xscale), yscale_(yscale), amplitude_(amplitude) {}

long double WaveGeometry::horizontalShift(int y) const {
    return amplitude_ * std::sin(static_cast<ext>(y) / yscale_);
}

long double WaveGeometry::verticalShift(int x) const {
    return amplitude_ * std::cos(static_cast<ext>(x) / xscale_);
}

std::int64_t WaveGeometry::foldColumn(std::int64_t x, int width) {
    if (x < 0) return (width - 1) - (-x) % width;
    if (x >= width) return x % width;
    return x;
}

std::int64_t WaveGeometry::foldRow(std::int64_t y, int height) {
    if (y < 0) return (height - 1) - (-y) % height;
    if (y >= height) return height == 1 ? 0 : y % (height - 1);
    return y;
}

WaveGeometry::Pixel WaveGeometry::source(int x, int y) const {
    const std::int64_t xs = Round(x + horizontalShift(y));
    const std::int64_t ys = Round(y + verticalShift(x));
    return {foldColumn(xs, width_), foldRow(ys, height_)};
}

namespace {

// A shift as the pass uses it. Round(p + shift) for a whole p: when the shift lies clearly
// away from a half, that is p + Round(shift) for every coordinate a picture can have (the sum
// p + shift is rounded to 64 bits, off by at most 2^-33 for |p + shift| < 2^31), so it is
// worked out once; otherwise each sum is rounded on its own.
struct Shift {
    ext value;
    bool whole;
    std::int64_t rounded;

    explicit Shift(ext v) : value(v), whole(false), rounded(0) {
        if (!(std::fabs(v) < 1e6L)) return;
        const ext distance = std::fabs(v - std::floor(v) - 0.5L);
        if (distance < 1.0L / 65536) return;
        whole = true;
        rounded = Round(v);
    }
    std::int64_t add(int p) const { return whole ? p + rounded : Round(p + value); }
};

}  // namespace

std::optional<WarpDestination> WaveWrap(const Picture& picture, int xscale, int yscale,
                                        int amplitude, ProgressSink& progress) {
    if (yscale == 0 || xscale == 0) return std::nullopt;
    if (picture.isEmpty()) return WarpDestination();
    fpflags::clear();
    const int W = picture.width();
    const int H = picture.height();
    const WaveGeometry g(W, H, xscale, yscale, amplitude);
    // The horizontal shift depends on the row alone and the vertical one on the column alone:
    // each sine and cosine is taken once.
    std::vector<Shift> rowShift;
    rowShift.reserve(static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y) rowShift.emplace_back(g.horizontalShift(y));
    std::vector<Shift> columnShift;
    columnShift.reserve(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x) columnShift.emplace_back(g.verticalShift(x));
    fpflags::check();

    WarpDestination destination(picture, 0, 0, W, H);
    // Every pixel depends only on the unchanged picture, so the columns are worked a strip of
    // one tile's width at a time, row by row, which keeps the reads and writes near each
    // other; the progress steps for a strip's columns follow the strip.
    const int strip = picture.grid().tileWidth();
    for (int x0 = 0; x0 < W; x0 += strip) {
        const int x1 = std::min(W, x0 + strip);
        for (int y = 0; y < H; ++y) {
            const Shift& across = rowShift[static_cast<std::size_t>(y)];
            for (int x = x0; x < x1; ++x) {
                const std::int64_t xs = WaveGeometry::foldColumn(across.add(x), W);
                const std::int64_t ys =
                    WaveGeometry::foldRow(columnShift[static_cast<std::size_t>(x)].add(y), H);
                destination.set(x, y, picture.pixel(xs, ys));
            }
        }
        for (int x = x0; x < x1; ++x) {
            fpflags::check();
            progress.stepWrapping();
        }
    }
    return destination;
}

}  // namespace pindle::reference

#include "filters/Threshold.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "picture/Precision.h"

namespace pindle {

namespace {

// Each channel's product with its weight, rounded to extended precision as the sum takes it;
// the constants are the nearest extended values of 0.3, 0.59 and 0.11.
struct GreyWeights {
    std::array<ext, 256> red, green, blue;
    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            red[static_cast<std::size_t>(v)] = v * 0.3L;
            green[static_cast<std::size_t>(v)] = v * 0.59L;
            blue[static_cast<std::size_t>(v)] = v * 0.11L;
        }
    }
};

const GreyWeights& weights() {
    static const GreyWeights w;
    return w;
}

}  // namespace

int SketchSource::grey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const GreyWeights& w = weights();
    return static_cast<int>(Round((w.red[red] + w.green[green]) + w.blue[blue]));
}

SketchSource::SketchSource(const Picture& source) : source_(source) {
    const int W = source.width();
    const int H = source.height();
    if (source.isEmpty()) return;
    grey_.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    tilesAcross_ = (W + Picture::kTileMask) >> Picture::kTileShift;
    const int tilesDown = (H + Picture::kTileMask) >> Picture::kTileShift;
    tileMin_.assign(static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tilesDown),
                    255);
    tileMax_.assign(tileMin_.size(), 0);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(W) * 3);
    for (int y = 0; y < H; ++y) {
        source.readRow(y, 0, W, row.data());
        std::uint8_t* out = &grey_[static_cast<std::size_t>(y) * static_cast<std::size_t>(W)];
        // Sketches are mostly runs of one colour: the last colour's grey is kept.
        std::uint32_t lastColour = 0xFFFFFFFFu;
        std::uint8_t lastGrey = 0;
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
            const std::uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
            if (colour != lastColour) {
                lastColour = colour;
                lastGrey = static_cast<std::uint8_t>(grey(p[0], p[1], p[2]));
            }
            out[x] = lastGrey;
        }
        const std::size_t tileRow = static_cast<std::size_t>(y >> Picture::kTileShift) *
                                    static_cast<std::size_t>(tilesAcross_);
        for (int tx = 0; tx < tilesAcross_; ++tx) {
            const int x0 = tx << Picture::kTileShift;
            const int x1 = std::min(W, x0 + Picture::kTileSize);
            const auto [lo, hi] = std::minmax_element(out + x0, out + x1);
            std::uint8_t& tileLo = tileMin_[tileRow + static_cast<std::size_t>(tx)];
            std::uint8_t& tileHi = tileMax_[tileRow + static_cast<std::size_t>(tx)];
            tileLo = std::min(tileLo, *lo);
            tileHi = std::max(tileHi, *hi);
        }
    }
}

Picture twovalue(const SketchSource& source, int threshold) {
    const int W = source.width();
    const int H = source.height();
    // A new picture is white, all its tiles sharing one: the tiles whose every grey exceeds
    // the threshold are left as they are.
    Picture result(W, H);
    if (result.isEmpty()) return result;

    std::array<std::uint8_t, Picture::kTileSize * 3> span;
    for (int y = 0; y < H; ++y) {
        const std::size_t tileRow = static_cast<std::size_t>(y >> Picture::kTileShift) *
                                    static_cast<std::size_t>(source.tilesAcross_);
        const std::uint8_t* grey =
            &source.grey_[static_cast<std::size_t>(y) * static_cast<std::size_t>(W)];
        for (int tx = 0; tx < source.tilesAcross_; ++tx) {
            const std::size_t tile = tileRow + static_cast<std::size_t>(tx);
            if (source.tileMin_[tile] > threshold) continue;
            const int x0 = tx << Picture::kTileShift;
            const int count = std::min(W - x0, Picture::kTileSize);
            if (source.tileMax_[tile] <= threshold) {
                std::memset(span.data(), 0, static_cast<std::size_t>(count) * 3);
            } else {
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t v = grey[x0 + i] > threshold ? 255 : 0;
                    span[static_cast<std::size_t>(i) * 3] = v;
                    span[static_cast<std::size_t>(i) * 3 + 1] = v;
                    span[static_cast<std::size_t>(i) * 3 + 2] = v;
                }
            }
            result.writeRow(y, x0, count, span.data());
        }
    }
    return result;
}

}  // namespace pindle

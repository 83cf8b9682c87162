#include "filters/Threshold.h"

#include <algorithm>
#include <cstring>

#include "picture/Precision.h"
#include "picture/WorkerPool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pindle {

namespace {

// Each channel's product with its weight, rounded to extended precision as the sum takes it;
// the constants are the nearest extended values of 0.3, 0.59 and 0.11.
// The same products in double precision serve to find the grey quickly (see quickGrey).
struct GreyWeights {
    std::array<ext, 256> red, green, blue;
    std::array<double, 256> redD, greenD, blueD;
    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            const std::size_t i = static_cast<std::size_t>(v);
            red[i] = v * 0.3L;
            green[i] = v * 0.59L;
            blue[i] = v * 0.11L;
            redD[i] = v * 0.3;
            greenD[i] = v * 0.59;
            blueD[i] = v * 0.11;
        }
    }
};

const GreyWeights& weights() {
    static const GreyWeights w;
    return w;
}

// The grey of SketchSource::grey, mostly without the extended sum: the double-precision sum
// differs from it by less than 1e-12, so where that sum lies more than 1e-9 from a half both
// round to the same whole number. Only near a half (ties such as 1.5 included) does the
// extended sum decide.
int quickGrey(const GreyWeights& w, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double up = ((w.redD[red] + w.greenD[green]) + w.blueD[blue]) + 0.5;
    const int whole = static_cast<int>(up);  // the sum is never negative
    const double fraction = up - whole;
    if (fraction > 1e-9 && fraction < 1 - 1e-9) return whole;
    return static_cast<int>(Round((w.red[red] + w.green[green]) + w.blue[blue]));
}

// The colours of eight pixels from eight white-or-black bits, lowest bit first: 24 bytes.
struct EightPixels {
    std::array<std::array<std::uint8_t, 24>, 256> bytes;
    EightPixels() {
        for (int bits = 0; bits < 256; ++bits)
            for (int i = 0; i < 24; ++i)
                bytes[static_cast<std::size_t>(bits)][static_cast<std::size_t>(i)] =
                    (bits >> (i / 3)) & 1 ? 255 : 0;
    }
};

const EightPixels& eightPixels() {
    static const EightPixels table;
    return table;
}

// Draws `count` pixels from their greys: white where the grey exceeds the threshold (-1 to
// 255), black elsewhere; packed red, green, blue.
void drawSpan(const std::uint8_t* grey, int count, int threshold, std::uint8_t* out) {
    if (threshold < 0) {
        std::memset(out, 255, static_cast<std::size_t>(count) * 3);
        return;
    }
    const EightPixels& table = eightPixels();
    int i = 0;
#if defined(__SSE2__)
    // Unsigned bytes compared as signed ones with the top bit flipped, sixteen at a time.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
    for (; i + 16 <= count; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + i));
        const unsigned bits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(g, flip), limit)));
        std::memcpy(out + 3 * i, table.bytes[bits & 0xFF].data(), 24);
        std::memcpy(out + 3 * i + 24, table.bytes[bits >> 8].data(), 24);
    }
#endif
    for (; i + 8 <= count; i += 8) {
        unsigned bits = 0;
        for (int k = 0; k < 8; ++k) bits |= static_cast<unsigned>(grey[i + k] > threshold) << k;
        std::memcpy(out + 3 * i, table.bytes[bits].data(), 24);
    }
    for (; i < count; ++i) {
        const std::uint8_t v = grey[i] > threshold ? 255 : 0;
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = v;
    }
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
    grid_ = source.grid();
    grey_.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
    tileGreys_.assign(grid_.count(), {});

    const GreyWeights& w = weights();
    // Bands of one tile row on the pool: each band writes only its own tiles' greys.
    WorkerPool::current().run(grid_.down(), [&](std::int64_t band) {
        const int first = static_cast<int>(band) * grid_.tileHeight();
        const int last = first + grid_.rowHeight(static_cast<int>(band));
        std::vector<std::uint8_t> span(static_cast<std::size_t>(grid_.tileWidth()) * 3);
        // Which greys occur, a byte per grey for each tile of the band: marking a byte costs
        // one store, where setting a bit in the tile's set made each pixel wait on the last.
        std::vector<std::uint8_t> seen(static_cast<std::size_t>(grid_.across()) * 256, 0);
        for (int y = first; y < last; ++y) {
            // Sketches are mostly runs of one colour: the last colour's grey is kept.
            std::uint32_t lastColour = 0xFFFFFFFFu;
            int lastGrey = 0;
            for (int tx = 0; tx < grid_.across(); ++tx) {
                const int x0 = tx * grid_.tileWidth();
                const int count = grid_.columnWidth(tx);
                std::uint8_t* out = &grey_[greyIndex(x0, y)];
                std::uint8_t* greys = &seen[static_cast<std::size_t>(tx) * 256];
                source.readRow(y, x0, count, span.data());
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t* p = &span[static_cast<std::size_t>(i) * 3];
                    const std::uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
                    if (colour != lastColour) {
                        lastColour = colour;
                        lastGrey = quickGrey(w, p[0], p[1], p[2]);
                    }
                    out[i] = static_cast<std::uint8_t>(lastGrey);
                    greys[lastGrey] = 1;
                }
            }
        }
        for (int tx = 0; tx < grid_.across(); ++tx) {
            std::array<std::uint64_t, 4>& greys =
                tileGreys_[grid_.index(tx, static_cast<int>(band))];
            const std::uint8_t* marks = &seen[static_cast<std::size_t>(tx) * 256];
            for (int g = 0; g < 256; ++g)
                if (marks[g] != 0)
                    greys[static_cast<std::size_t>(g >> 6)] |= std::uint64_t{1} << (g & 63);
        }
    });
}

bool SketchSource::tileHasGreyIn(std::size_t tile, int low, int high) const {
    const std::array<std::uint64_t, 4>& greys = tileGreys_[tile];
    for (int word = 0; word < 4; ++word) {
        const int first = std::max(low + 1, 64 * word) - 64 * word;
        const int last = std::min(high, 64 * word + 63) - 64 * word;
        if (first > last) continue;
        const std::uint64_t mask =
            (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
        if (greys[static_cast<std::size_t>(word)] & mask) return true;
    }
    return false;
}

Picture twovalue(const SketchSource& source, int threshold) {
    const int W = source.width();
    const int H = source.height();
    if (source.source_.isEmpty()) return Picture(W, H);
    // Below 0 every pixel is white and from 255 on every pixel black.
    const int t = std::clamp(threshold, -1, 255);

    SketchSource::Result& result = source.results_[static_cast<std::size_t>(source.nextResult_)];
    source.nextResult_ ^= 1;
    if (result.picture.width() != W || result.picture.height() != H) {
        result.picture = Picture(W, H);
        result.drawnAt.assign(source.tileGreys_.size(), -1);
    }

    // A tile drawn at threshold p looks the same at t unless one of its greys lies between
    // the two: only such tiles are drawn again, each as a whole.
    const TileGrid& grid = source.grid_;
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) {
            const std::size_t tile = grid.index(tx, ty);
            const int drawn = result.drawnAt[tile];
            result.drawnAt[tile] = static_cast<std::int16_t>(t);
            if (drawn == t || !source.tileHasGreyIn(tile, std::min(drawn, t), std::max(drawn, t)))
                continue;
            // The tile is drawn whole: what it held is not copied first.
            result.picture.discardTile(tx, ty);
            drawSpan(&source.grey_[grid.pixelsBefore(tx, ty)],
                     static_cast<int>(grid.tilePixels(tx, ty)), t,
                     result.picture.writableTilePixels(tx, ty));
        }
    return result.picture;
}

}  // namespace pindle

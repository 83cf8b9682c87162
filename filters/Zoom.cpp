#include "filters/Zoom.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/PictureLimits.h"
#include "picture/WorkerPool.h"

namespace pindle {

namespace {

// Area weights of one axis: source pixel s spans [s * D, (s + 1) * D) and destination
// pixel d spans [d * S, (d + 1) * S) in units of 1 / (S * D), so every overlap is a whole
// number and a destination pixel's weights add up to S exactly.
struct Span {
    std::int64_t first;                  // first source pixel
    std::vector<std::uint64_t> weights;  // for first, first + 1, ...
};

std::vector<Span> spans(std::int64_t source, std::int64_t destination) {
    std::vector<Span> out(static_cast<std::size_t>(destination));
    for (std::int64_t d = 0; d < destination; ++d) {
        const std::int64_t begin = d * source;
        const std::int64_t end = begin + source;
        Span& span = out[static_cast<std::size_t>(d)];
        span.first = begin / destination;
        for (std::int64_t s = span.first; s * destination < end; ++s) {
            const std::int64_t overlap =
                std::min(end, (s + 1) * destination) - std::max(begin, s * destination);
            span.weights.push_back(static_cast<std::uint64_t>(overlap));
        }
    }
    return out;
}

}  // namespace

ZoomSize zoomedSize(int width, int height, ext xfactor, ext yfactor) {
    return {Trunc(static_cast<ext>(width) * xfactor), Trunc(static_cast<ext>(height) * yfactor)};
}

Picture zoompic(const Picture& picture, ext xfactor, ext yfactor) {
    if (picture.isEmpty()) return picture;
    const ZoomSize size = zoomedSize(picture.width(), picture.height(), xfactor, yfactor);
    if (!pictureSizeAllowed(size.width, size.height) || size.width > kMaxPixels ||
        size.height > kMaxPixels)
        throw PictureTooLarge(size.width, size.height);
    const int newWidth = static_cast<int>(size.width);
    const int newHeight = static_cast<int>(size.height);
    if (newWidth == 0 || newHeight == 0) return Picture(newWidth, newHeight);

    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    const std::vector<Span> columns = spans(width, newWidth);
    const std::vector<Span> rows = spans(height, newHeight);
    Picture result(newWidth, newHeight);

    const std::uint64_t total =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t half = total / 2;
    const double divisor = static_cast<double>(total);

    // Bands of one tile row of the new picture on the pool, each writing its own tiles.
    const TileGrid& grid = result.grid();
    // Every tile is written whole: each is made the result's own here, without copying the white
    // tile, so that the memory is taken on this thread rather than in a worker's arena.
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) result.discardTile(tx, ty);
    WorkerPool::current().run(grid.down(), [&](std::int64_t band) {
        const int first = static_cast<int>(band) * grid.tileHeight();
        const int last = first + grid.rowHeight(static_cast<int>(band));

        // Source rows resampled across, kept while the next destination row may use them. The
        // sums are exact: at most 255 x width x height < 2^36 per channel.
        std::vector<std::uint8_t> sourceRow(static_cast<std::size_t>(width) * 3);
        struct Across {
            std::int64_t row = -1;
            std::vector<std::uint64_t> sums;
        };
        Across cache[2];
        auto across = [&](std::int64_t y) -> const std::vector<std::uint64_t>& {
            for (Across& c : cache)
                if (c.row == y) return c.sums;
            Across& c = cache[0].row < cache[1].row ? cache[0] : cache[1];
            c.row = y;
            c.sums.assign(static_cast<std::size_t>(newWidth) * 3, 0);
            picture.readRow(static_cast<int>(y), 0, static_cast<int>(width), sourceRow.data());
            for (int x = 0; x < newWidth; ++x) {
                const Span& span = columns[static_cast<std::size_t>(x)];
                std::uint64_t r = 0, g = 0, b = 0;
                const std::uint8_t* p = &sourceRow[static_cast<std::size_t>(span.first) * 3];
                for (const std::uint64_t w : span.weights) {
                    r += p[0] * w;
                    g += p[1] * w;
                    b += p[2] * w;
                    p += 3;
                }
                c.sums[static_cast<std::size_t>(x) * 3] = r;
                c.sums[static_cast<std::size_t>(x) * 3 + 1] = g;
                c.sums[static_cast<std::size_t>(x) * 3 + 2] = b;
            }
            return c.sums;
        };

        std::vector<std::uint64_t> sums(static_cast<std::size_t>(newWidth) * 3);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(newWidth) * 3);
        for (int y = first; y < last; ++y) {
            const Span& span = rows[static_cast<std::size_t>(y)];
            std::fill(sums.begin(), sums.end(), 0);
            for (std::size_t i = 0; i < span.weights.size(); ++i) {
                const std::vector<std::uint64_t>& row =
                    across(span.first + static_cast<std::int64_t>(i));
                const std::uint64_t w = span.weights[i];
                for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += row[k] * w;
            }
            // Rounded to nearest, halves up: (sum + total/2) / total in whole numbers. The
            // quotient is taken in double precision, which is exact here: the dividend is below
            // 2^37 and the divisor at most 2^28, so a quotient that is not whole lies at least
            // 2^-28 below the next whole number, far more than its rounding error (2^-45).
            for (std::size_t k = 0; k < sums.size(); ++k)
                out[k] = static_cast<std::uint8_t>(static_cast<double>(sums[k] + half) / divisor);
            result.writeRow(y, 0, newWidth, out.data());
        }
    });
    return result;
}

}  // namespace pindle

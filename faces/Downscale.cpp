/*
 * Makes small RGB copies of picture regions: fittedSize picks an output size whose longer side
 * fits a limit, and sampleNearest fills that size by nearest-neighbour picking, reading only the
 * picture rows and columns it needs. Pixels outside the picture stay black from the zero fill.
 */
#include "faces/Downscale.h"

#include <algorithm>
#include <cmath>

namespace pindle::faces {

Size fittedSize(int width, int height, int maxSide) {
    const int longer = std::max(width, height);
    if (longer <= maxSide) return {std::max(width, 1), std::max(height, 1)};
    // For example 6000 x 4000 with maxSide 1024 gives scale 1024/6000, so 1024 x 683.
    const double scale = static_cast<double>(maxSide) / longer;
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

RgbImage sampleNearest(const Picture& picture, const Region& region, Size size) {
    RgbImage out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.assign(static_cast<std::size_t>(size.width) * size.height * 3, 0);
    // Which region column each output column takes, or -1 outside the picture.
    std::vector<int> columns(size.width);
    for (int i = 0; i < size.width; ++i) {
        // The column under the centre of output cell i: a region 4000 wide sampled to 1000 takes
        // column 2 for i = 0.
        const int x =
            region.left + static_cast<int>(std::floor((i + 0.5) * region.width / size.width));
        columns[i] = x >= 0 && x < picture.width() ? x : -1;
    }
    // Each row read spans only the region's columns inside the picture; columns[i] - first indexes
    // into it.
    const int first = std::clamp(region.left, 0, picture.width());
    const int last = std::clamp(region.left + region.width, 0, picture.width());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(last - first, 0)) * 3);
    for (int j = 0; j < size.height; ++j) {
        const int y =
            region.top + static_cast<int>(std::floor((j + 0.5) * region.height / size.height));
        if (y < 0 || y >= picture.height() || last <= first) continue;
        picture.readRow(y, first, last - first, row.data());
        std::uint8_t* o = &out.pixels[static_cast<std::size_t>(j) * size.width * 3];
        for (int i = 0; i < size.width; ++i, o += 3) {
            if (columns[i] < 0) continue;
            const std::uint8_t* p = &row[static_cast<std::size_t>(columns[i] - first) * 3];
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    }
    return out;
}

}  // namespace pindle::faces

#include "tests/reference/old/Sobel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pindle::reference {

Picture picsobel(const Picture& picture) {
    const int W = picture.width();
    const int H = picture.height();
    Picture sketch(W, H);
    if (picture.isEmpty()) return sketch;

    const std::size_t rowBytes = static_cast<std::size_t>(W) * 3;
    std::vector<std::uint8_t> above(rowBytes), middle(rowBytes), below(rowBytes), out(rowBytes);
    picture.readRow(0, 0, W, middle.data());
    if (H > 1) picture.readRow(1, 0, W, below.data());
    for (int y = 0; y < H; ++y) {
        if (y > 0) {
            std::swap(above, middle);
            std::swap(middle, below);
            if (y + 1 < H) picture.readRow(y + 1, 0, W, below.data());
        }
        // The frame and pictures too small for the gradients keep their own colours.
        out = middle;
        if (y >= 1 && y <= H - 2) {
            const std::uint8_t* U = above.data();
            const std::uint8_t* M = middle.data();
            const std::uint8_t* D = below.data();
            for (std::size_t i = 3; i + 3 < rowBytes; ++i) {
                // i is one channel of column x; i - 3 and i + 3 are the same channel of the
                // columns x - 1 and x + 1.
                const int gy = (D[i - 3] + 2 * D[i] + D[i + 3]) - (U[i - 3] + 2 * U[i] + U[i + 3]);
                const int gx =
                    (U[i + 3] + 2 * M[i + 3] + D[i + 3]) - (U[i - 3] + 2 * M[i - 3] + D[i - 3]);
                out[i] = static_cast<std::uint8_t>(
                    std::max(std::clamp(gy, 0, 255), std::clamp(gx, 0, 255)));
            }
        }
        for (std::uint8_t& v : out) v = static_cast<std::uint8_t>(255 - v);
        sketch.writeRow(y, 0, W, out.data());
    }
    return sketch;
}

}  // namespace pindle::reference

#pragma once

#include <cstdint>
#include <vector>

namespace pindle::test {

using Bytes = std::vector<std::uint8_t>;

// An icon of one RGBA PNG image of `depth` (8 or 16) bits a sample, interlaced or not, whose
// rows are all one row of short repeating colours and alphas (none transparent), so the file
// stays small however large the picture.
Bytes pngIcon(int width, int height, int depth, bool interlaced);

}  // namespace pindle::test

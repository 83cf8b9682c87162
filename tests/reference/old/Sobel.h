#pragma once

#include "picture/Picture.h"

namespace pindle::reference {

// The sketch source: per channel, the one-sided Sobel gradients downward and to the right,
// each clamped to 0..255, the larger of the two kept; the one-pixel frame keeps the
// picture's colours; then every pixel is inverted. So a dark-to-bright step to the right or
// downward becomes a dark line and the reverse step leaves white. A picture narrower or lower
// than 3 pixels gives the picture inverted.
Picture picsobel(const Picture& picture);

}  // namespace pindle::reference

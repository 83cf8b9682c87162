#pragma once

#include <QCursor>
#include <QPoint>

namespace pindle {

// The pen tool's cursor: 32 x 32, a pencil pointing down to the left that fills the
// lower-left 16 x 16, drawn mostly by inverting the screen beneath it (a black outline
// around inverted pixels), with its hot spot at the tip.
inline constexpr int kPenCursorSize = 32;
inline constexpr QPoint kPenCursorHotSpot{1, 30};

QCursor makePenCursor();

}  // namespace pindle

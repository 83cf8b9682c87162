#pragma once

#include <QCursor>
#include <QPoint>
#include <QString>

namespace pindle {

// The pen tool's cursor, "PEN" in the program's resources: 32 x 32, a pencil pointing down to
// the left that fills the lower-left 16 x 16, drawn mostly by inverting the screen beneath it
// (a black outline around inverted pixels), with its hot spot at the tip.
inline constexpr int kPenCursorSize = 32;
inline constexpr QPoint kPenCursorHotSpot{1, 30};

// Its two one-bit pictures in resources/pindle.qrc, which the program registers at start.
inline constexpr char kPenCursorBitmapResource[] = ":/pindle/cursors/PEN.png";
inline constexpr char kPenCursorMaskResource[] = ":/pindle/cursors/PEN-mask.png";

// The same drawn at twice the size, for screens with a scale factor above 1.
inline constexpr char kPenCursorBitmapResource2x[] = ":/pindle/cursors/PEN@2x.png";
inline constexpr char kPenCursorMaskResource2x[] = ":/pindle/cursors/PEN-mask@2x.png";

// The pen cursor loaded from the resources, at twice the size where the screens have a scale
// factor above 1; the cross-hair if they cannot be read.
QCursor makePenCursor();

// A two-colour cursor from a bitmap and a mask file (set bits read back black: bitmap and
// mask set is black, bitmap set alone inverts the screen), drawn at `scale` times the size.
// The cross-hair if either file is missing, unreadable or not scale * kPenCursorSize square.
QCursor loadPenCursor(const QString& bitmapPath, const QString& maskPath, int scale = 1);

}  // namespace pindle

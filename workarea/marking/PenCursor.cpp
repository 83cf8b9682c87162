#include "workarea/marking/PenCursor.h"

#include <QBitmap>
#include <array>

namespace pindle {

namespace {

// The lower-left 16 x 16 of the cursor, row by row from row 16: '#' black, 'x' inverted,
// '.' transparent. The tip is column 1 of row 30.
constexpr std::array<const char*, 16> kPencil = {
    "............#...",  //
    "...........###..",  //
    "..........#xx##.",  //
    ".........#xxxx##",  //
    "........#xxxxx#.",  //
    ".......#xxxxx#..",  //
    "......#xxxxx#...",  //
    ".....#xxxxx#....",  //
    "....#xxxxx#.....",  //
    "...#xxxxx#......",  //
    "...##xxx#.......",  //
    "..#x##x#........",  //
    "..#xx##.........",  //
    ".###............",  //
    ".#..............",  //
    "................",  //
};

}  // namespace

QCursor makePenCursor() {
    // A cursor bitmap and mask bit by bit: bitmap 1 and mask 1 is black, bitmap 1 and
    // mask 0 inverts the screen, both 0 is transparent.
    constexpr int bytesPerRow = kPenCursorSize / 8;
    std::array<uchar, bytesPerRow * kPenCursorSize> bitmapBits{};
    std::array<uchar, bytesPerRow * kPenCursorSize> maskBits{};
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const char cell = kPencil[static_cast<std::size_t>(row)][column];
            if (cell == '.') continue;
            const auto byte = static_cast<std::size_t>((16 + row) * bytesPerRow + column / 8);
            const auto bit = static_cast<uchar>(1u << (column % 8));
            bitmapBits[byte] |= bit;
            if (cell == '#') maskBits[byte] |= bit;
        }
    }
    const QSize size(kPenCursorSize, kPenCursorSize);
    const QBitmap bitmap = QBitmap::fromData(size, bitmapBits.data(), QImage::Format_MonoLSB);
    const QBitmap mask = QBitmap::fromData(size, maskBits.data(), QImage::Format_MonoLSB);
    return QCursor(bitmap, mask, kPenCursorHotSpot.x(), kPenCursorHotSpot.y());
}

}  // namespace pindle

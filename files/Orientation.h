#pragma once

// Turning a picture as stored into the picture to show, by its EXIF orientation:
// 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom,
// 5 mirrored along the main diagonal, 6 turned a quarter clockwise, 7 mirrored along the other
// diagonal, 8 turned a quarter anticlockwise. Any other value leaves the picture as stored.

#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle::files {

// Width and height of the shown picture for a stored one of width x height.
bool orientationSwapsSides(int orientation);

// Writes the rows of a stored picture, top to bottom, into the shown picture as they come, so
// that a decoder can place them without holding the stored picture: it keeps a band of rows
// as tall as a tile of the target and writes the band out once full (or at finish()).
class OrientedRows {
  public:
    // `target` is storedWidth x storedHeight with the sides swapped as the orientation says.
    OrientedRows(Picture& target, int storedWidth, int storedHeight, int orientation);
    // Row y of the stored picture: storedWidth packed red, green, blue pixels.
    void write(int y, const std::uint8_t* rgb);
    // Writes out the rows still held.
    void finish();

  private:
    void flushBand();

    Picture& target_;
    int width_, height_, orientation_;
    int bandRows_;
    int bandFirst_ = 0;  // stored row of the band's first row
    int bandCount_ = 0;
    std::vector<std::uint8_t> band_;
    std::vector<std::uint8_t> run_;
};

// The shown picture. Orientations 2 to 4 turn the picture in place; 5 to 8 build the result
// from the picture's rows, so the picture and the result are held together for that time.
Picture orientPicture(Picture picture, int orientation);

}  // namespace pindle::files

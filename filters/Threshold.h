#pragma once

#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle {

// A sketch source prepared for thresholding: what does not depend on the threshold is worked
// out once, so that each move of the threshold slider only compares and writes. Holds the
// rounded grey of every pixel and, per 64 x 64 tile of the picture, the smallest and largest
// grey in it, so that a tile that comes out all white can keep sharing the blank picture's
// white tile.
class SketchSource {
  public:
    SketchSource() = default;
    explicit SketchSource(const Picture& source);

    const Picture& picture() const { return source_; }
    int width() const { return source_.width(); }
    int height() const { return source_.height(); }

    // Round((R*0.3 + G*0.59) + B*0.11) in extended precision, ties to even: 0..255.
    static int grey(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    int greyAt(int x, int y) const {
        return grey_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) +
                     static_cast<std::size_t>(x)];
    }

  private:
    friend Picture twovalue(const SketchSource& source, int threshold);

    Picture source_;
    std::vector<std::uint8_t> grey_;  // row by row
    int tilesAcross_ = 0;
    std::vector<std::uint8_t> tileMin_, tileMax_;
};

// The sketch source in black and white: a pixel whose rounded grey is greater than the
// threshold is white, any other black.
Picture twovalue(const SketchSource& source, int threshold);

}  // namespace pindle

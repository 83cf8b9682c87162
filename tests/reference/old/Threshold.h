#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle::reference {

// A sketch source prepared for thresholding. What does not depend on the threshold is worked
// out once: the rounded grey of every pixel, and per tile of the picture the set of
// greys that occur in it, so that a step of the slider redraws only the tiles in which some
// pixel changes colour.
//
// The results are drawn into two pictures that the source keeps and hands out copies of
// (copies share their tiles until one of them is written). They are used in turn: while the
// caller still shows the previous result, the one before it is no longer shown, so its tiles
// are written in place, without allocating. A tile that someone else still holds is copied
// first, as with any picture, so a result handed out never changes.
class SketchSource {
  public:
    SketchSource() = default;
    explicit SketchSource(const Picture& source);

    const Picture& picture() const { return source_; }
    int width() const { return source_.width(); }
    int height() const { return source_.height(); }

    // Round((R*0.3 + G*0.59) + B*0.11) in extended precision, ties to even: 0..255.
    static int grey(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    int greyAt(int x, int y) const { return grey_[greyIndex(x, y)]; }

  private:
    friend Picture twovalue(const SketchSource& source, int threshold);

    // A result picture and, per tile, the threshold its tile was last drawn at; a new picture
    // is white, which is how every tile looks at threshold -1.
    struct Result {
        Picture picture;
        std::vector<std::int16_t> drawnAt;
    };
    // Whether some pixel of the tile has a grey g with low < g <= high.
    bool tileHasGreyIn(std::size_t tile, int low, int high) const;
    // The greys are kept tile by tile, each tile's as its pixels are (row after row at the
    // tile's width), so that a tile is drawn from one run of greys into one run of pixels.
    std::size_t greyIndex(int x, int y) const { return grid_.storageIndex(x, y); }

    Picture source_;
    TileGrid grid_;                   // the source's tiles, and those of every result
    std::vector<std::uint8_t> grey_;  // tile by tile
    std::vector<std::array<std::uint64_t, 4>> tileGreys_;  // one bit per grey value
    mutable std::array<Result, 2> results_;
    mutable int nextResult_ = 0;
};

// The sketch source in black and white: a pixel whose rounded grey is greater than the
// threshold is white, any other black.
Picture twovalue(const SketchSource& source, int threshold);

}  // namespace pindle::reference

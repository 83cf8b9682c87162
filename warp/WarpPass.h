#pragma once

#include <cstdint>
#include <memory>

#include "picture/Colour.h"
#include "picture/Picture.h"

namespace pindle {

// Where a pass reports its progress: the tool panel's progress bar in the program.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Add 1 to the position.
    virtual void step() = 0;
    // Add 1 to the position; back to 0 when it reaches the maximum.
    virtual void stepWrapping() = 0;
};

class NoProgress final : public ProgressSink {
  public:
    void step() override {}
    void stepWrapping() override {}
};

// The destination of a pass. A pass reads its sources from the picture itself, which does
// not change until the commit, and writes into this copy of the box of pixels it can write.
// The box is clipped to the picture, so a pass costs in proportion to its disc, not to the
// picture. Writes outside the picture do nothing and the invalid colour stores black, as
// for the picture itself.
class WarpDestination {
  public:
    // An empty destination: committing it changes nothing.
    WarpDestination() = default;
    // The box [left, right) x [top, bottom), clipped to the picture and filled from it.
    WarpDestination(const Picture& picture, std::int64_t left, std::int64_t top, std::int64_t right,
                    std::int64_t bottom);
    // The box, clipped, with undefined pixels: for a pass that writes every one of them.
    static WarpDestination unfilled(const Picture& picture, std::int64_t left, std::int64_t top,
                                    std::int64_t right, std::int64_t bottom);
    // A new picture of the picture's size that the commit puts in the picture's place: for a
    // pass that works out every pixel into a picture of its own.
    static WarpDestination replacing(Picture whole);
    // The box of a disc of radius `reach` around (cx, cy).
    static WarpDestination aroundDisc(const Picture& picture, std::int64_t cx, std::int64_t cy,
                                      std::int64_t reach);

    void set(std::int64_t x, std::int64_t y, Colour c) {
        if (x < left_ || y < top_ || x >= right_ || y >= bottom_) return;
        if (whole_) {
            whole_->setPixel(x, y, c);
            return;
        }
        if (c == kInvalidColour) c = kBlack;
        std::uint8_t* p =
            &pixels_[static_cast<std::size_t>((y - top_) * (right_ - left_) + (x - left_)) * 3];
        p[0] = static_cast<std::uint8_t>(redOf(c));
        p[1] = static_cast<std::uint8_t>(greenOf(c));
        p[2] = static_cast<std::uint8_t>(blueOf(c));
    }

    bool isEmpty() const { return right_ <= left_ || bottom_ <= top_; }
    int left() const { return left_; }
    int top() const { return top_; }
    int right() const { return right_; }
    int bottom() const { return bottom_; }

    // The picture takes the box.
    void commitInto(Picture& picture) const;

  private:
    bool clip(const Picture& picture, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom);

    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    // Allocated without filling: a box is filled from the picture or written whole.
    std::unique_ptr<std::uint8_t[]> pixels_;
    std::unique_ptr<Picture> whole_;
};

}  // namespace pindle

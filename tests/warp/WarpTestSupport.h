#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "picture/ArithmeticError.h"
#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle::testing {

// A picture of random colours: a sample between pixels differs from every pixel around it.
inline Picture noisePicture(int w, int h, unsigned seed = 1) {
    Picture p(w, h);
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (auto& b : row) b = static_cast<std::uint8_t>(rng());
        p.writeRow(y, 0, w, row.data());
    }
    return p;
}

// Every row its own colour: numberOf gives the row back.
inline Picture rowNumberPicture(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rgb(y & 0xFF, y >> 8, 7));
    return p;
}
inline int numberOf(Colour c) {
    return redOf(c) + 256 * greenOf(c);
}

// Every column its own colour: numberOf gives the column back.
inline Picture columnNumberPicture(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rgb(x & 0xFF, x >> 8, 9));
    return p;
}

class CountingProgress final : public ProgressSink {
  public:
    void step() override { ++steps; }
    void stepWrapping() override { ++wrappingSteps; }
    int steps = 0;
    int wrappingSteps = 0;
};

// The text of the ArithmeticError that `f` throws, or "" when it returns.
inline std::string arithmeticErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ArithmeticError& e) {
        return e.what();
    }
    return "";
}

inline Picture committed(Picture picture, const WarpDestination& destination) {
    destination.commitInto(picture);
    return picture;
}

}  // namespace pindle::testing

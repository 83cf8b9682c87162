// Pictures and points for the face tests: the corpus portrait with its marked points, and
// what the tests make of it (turned, scaled into a large frame, two side by side).
#pragma once

#include <filesystem>
#include <optional>

#include "faces/Detector.h"
#include "faces/Face.h"
#include "picture/Picture.h"

namespace pindle::facetest {

namespace fs = std::filesystem;

// The corpus's faces folder, where this machine has it.
std::optional<fs::path> facesCorpus();

// The portrait astronaut.png and its hand-marked eyes, nose tip and mouth centre
// (points.json beside it), as a face whose other fields are unset.
struct MarkedPortrait {
    Picture picture;
    faces::Face marked;
};
MarkedPortrait astronaut();

// One detector for the whole test program: the networks are read once.
faces::Detector& sharedDetector();

// Point and picture transforms. Turned a quarter clockwise: (x, y) goes to (h - y, x) in
// continuous coordinates.
Picture turnedClockwise(const Picture& picture);
faces::Point turnedClockwise(faces::Point p, int height);

// The picture scaled by `scale` (bilinear) and placed with its top left corner at (left, top)
// in a grey frame of width x height.
Picture placedInFrame(const Picture& picture, double scale, int left, int top, int width,
                      int height);

// The rectangle [left, left + width) x [top, top + height) of the picture.
Picture cropped(const Picture& picture, int left, int top, int width, int height);

// Random pixels.
Picture noise(int width, int height, unsigned seed);
// Smooth colour gradients over the picture.
Picture gradients(int width, int height);

}  // namespace pindle::facetest

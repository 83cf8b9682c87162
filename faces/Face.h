#pragma once

#include <array>

namespace pindle::faces {

struct Point {
    double x = 0;
    double y = 0;
};

// The six points of a face, in this order. Right and left are the person's: the right eye is
// the one on the picture's left in an upright face.
enum FacePoint { kRightEye, kLeftEye, kNose, kMouth, kRightEar, kLeftEar, kFacePointCount };

// A face found in a picture, in that picture's pixels.
struct Face {
    // The face's box: its centre is the box's centre, its sides the face's width and height in
    // the face's own upright frame (the box is not turned with the roll).
    double x = 0, y = 0, width = 0, height = 0;
    double score = 0;  // 0..1
    // The angle of the line from the right eye to the left eye against the picture's rows, in
    // degrees, clockwise on screen: 0 for an upright face, 90 for one lying with its top to
    // the right.
    double roll = 0;
    std::array<Point, kFacePointCount> points{};

    const Point& point(FacePoint p) const { return points[p]; }
    double eyeDistance() const;
};

}  // namespace pindle::faces

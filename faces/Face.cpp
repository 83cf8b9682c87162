/*
 * Gives the straight-line pixel distance between a face's two eye points.
 */
#include "faces/Face.h"

#include <cmath>

namespace pindle::faces {

double Face::eyeDistance() const {
    return std::hypot(points[kLeftEye].x - points[kRightEye].x,
                      points[kLeftEye].y - points[kRightEye].y);
}

}  // namespace pindle::faces

#pragma once

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle::reference {

// Horizontal expand: the vertical expand with rows and columns exchanged; magnifies the disc
// of radius R around (a, b) along its rows. Steps `progress` once per row (2R - 1 times).
// Throws ArithmeticError ("Invalid floating point operation") when R and D are too close
// (always when R = D); nothing is returned then.
WarpDestination Horizontalpengzhang(const Picture& picture, int a, int b, int R, int D,
                                    ProgressSink& progress);

// Horizontal shrink: compresses the disc's content along its rows toward column a, which
// keeps its colours. It walks the column bands of the vertical shrink (so its region is the
// vertical shrink's, not that region's mirror image) and moves columns inside them by each
// row's sphere. Steps `progress` once per column off the centre column (2R - 2 times).
WarpDestination Horizontalshousuo(const Picture& picture, int a, int b, int R, int D,
                                  ProgressSink& progress);

// The same passes writing into a destination of the caller's (see verticalExpandInto).
void horizontalExpandInto(const Picture& picture, int a, int b, int R, int D,
                          WarpDestination& destination, ProgressSink& progress);
void horizontalShrinkInto(const Picture& picture, int a, int b, int R, int D,
                          WarpDestination& destination, ProgressSink& progress);

}  // namespace pindle::reference

#pragma once

#include <cstdint>
#include <functional>

#include "warp/WarpPass.h"

namespace pindle {

// How an item of a pass moves the progress bar.
enum class ProgressStep { Step, StepWrapping };

// Runs the items 0 .. count - 1 of a pass (its columns, its rows, or strips of them) on the
// threads of the pool, with the result of running them one after the other in that order:
//
// - An item reads only the unchanged picture and writes only its own pixels, so the order in
//   which the items run does not change the picture.
// - Floating-point flags belong to each thread. Every item starts with its flags clear and
//   ends with a check, as each column of a pass run in order does (a pass checks after every
//   column), so an item raises the same error on any thread. The error that comes out is the
//   one of the first failing item in order; the items after it count for nothing.
// - After each item that completes, the progress sink is stepped stepsOf(item) times (once
//   when stepsOf is empty), in item order, from the calling thread only: the bar moves forward
//   only, and ends where the pass in order would have left it, also when an item fails.
void runPassItems(std::int64_t count, ProgressSink& progress, ProgressStep kind,
                  const std::function<void(std::int64_t)>& item,
                  const std::function<int(std::int64_t)>& stepsOf = {});

}  // namespace pindle

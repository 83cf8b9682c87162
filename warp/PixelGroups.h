#pragma once

#include <algorithm>
#include <cstdint>

#include "picture/ArithmeticError.h"

namespace pindle {

// Works the pixels first .. last of a column in groups of N, with the result of working them
// one at a time in order.
//
// A pixel's source is one long chain of dependent roots and divisions; `group(y)` works out
// the pixels y .. y + N - 1 step by step side by side, so that the processor overlaps their
// chains, and writes them. It returns false, before writing anything, when one of the points
// cannot be sampled (it does not fit a 64-bit integer), where the one-pixel order would stop
// the pass. `single(y)` is the one-pixel order for pixel y.
//
// A fault raised among the groups, or a group that returns false, sends the column back to
// the flags it started with and through `single` from its first pixel: a pixel that stops the
// pass then sees the faults of the pixels before it only. Pixels written twice get the same
// colour again. The flags are read at the column's start and end only: reading them waits for
// every pending floating-point operation, which would stop the overlap between groups.
template <int N, typename Group, typename Single>
void runPixelGroups(std::int64_t first, std::int64_t last, Group&& group, Single&& single) {
    const int before = fpflags::raised();
    std::int64_t y = first;
    bool grouped = true;
    for (; y + N - 1 <= last; y += N)
        if (!group(y)) {
            grouped = false;
            break;
        }
    if (grouped && fpflags::raised() == before) {
        for (; y <= last; ++y) single(y);
        return;
    }
    fpflags::clear();
    fpflags::raise(before);
    for (y = first; y <= last; ++y) single(y);
}

// Works the pixels first .. last of a column or row in order: those from groupFirst to
// groupLast (where the picture and any table the groups read are) through runPixelGroups,
// the others one at a time. An empty group range (groupFirst > groupLast) works all singly.
template <int N, typename Group, typename Single>
void runLine(std::int64_t first, std::int64_t last, std::int64_t groupFirst, std::int64_t groupLast,
             Group&& group, Single&& single) {
    groupFirst = std::max(groupFirst, first);
    groupLast = std::min(groupLast, last);
    std::int64_t p = first;
    if (groupFirst <= groupLast) {
        for (; p < groupFirst; ++p) single(p);
        runPixelGroups<N>(groupFirst, groupLast, group, single);
        p = groupLast + 1;
    }
    for (; p <= last; ++p) single(p);
}

}  // namespace pindle

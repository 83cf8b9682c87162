#pragma once

#include <cstdint>

namespace pindle::test {

// The process's memory figures from /proc/self: resident now, and the peak since start or
// since the last resetPeak(). -1 where the system does not tell.
std::int64_t residentBytes();
std::int64_t peakResidentBytes();
// Starts the peak over from the resident memory now; false where the system cannot.
bool resetPeak();
// Hands freed memory back to the system, so that what stays resident is what is in use.
void trimFreedMemory();

constexpr double kMegabyte = 1024.0 * 1024.0;

}  // namespace pindle::test

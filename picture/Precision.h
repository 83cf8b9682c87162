#pragma once

#include <cmath>
#include <cstdint>

#include "picture/ArithmeticError.h"

namespace pindle {

// Extended precision: the x87 80-bit format with its 64-bit mantissa on x86-64.
// Every intermediate of the effects is an ext; a value that the effects keep as a
// double is passed through stored() at that point, which rounds it to 53 bits.
using ext = long double;

inline ext stored(ext v) {
    return static_cast<ext>(static_cast<double>(v));
}

// A value that Round or Trunc cannot turn into a 64-bit integer is an invalid operation,
// unless an earlier operation already raised a fault (an infinity from a division by
// zero, say): that one is reported, since it came first.
[[noreturn]] inline void throwUnconvertible() {
    fpflags::check();
    throwInvalidOperation();
}

inline bool fitsInt64(ext v) {
    return v > -9223372036854775808.0L && v < 9223372036854775808.0L;
}

// Nearest integer, ties to even (the default rounding mode is never changed).
inline std::int64_t Round(ext v) {
    if (!fitsInt64(v)) throwUnconvertible();
    return std::llrint(v);
}

// Toward zero.
inline std::int64_t Trunc(ext v) {
    if (!fitsInt64(v)) throwUnconvertible();
    return static_cast<std::int64_t>(v);
}

// 32-bit integer arithmetic that wraps round instead of overflowing.
inline std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t sq32(std::int32_t a) {
    return mul32(a, a);
}

}  // namespace pindle

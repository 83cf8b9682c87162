#pragma once

#include <stdexcept>
#include <string>

namespace pindle {

// An arithmetic fault that stops a pass. what() is the text the user sees.
class ArithmeticError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidOperationText = "Invalid floating point operation";
inline constexpr const char* kFloatDivisionByZeroText = "Floating point division by zero";
inline constexpr const char* kOverflowText = "Floating point overflow";
inline constexpr const char* kIntegerDivisionByZeroText = "Division by zero";

[[noreturn]] void throwInvalidOperation();
[[noreturn]] void throwIntegerDivisionByZero();

// Floating-point faults are not trapped: the passes clear the flags when they start and
// test them as they go. Invalid operation is reported before division by zero before
// overflow, which is the order in which the formulas can raise them (a NaN raises nothing
// further, an infinity only the invalid operations that come after it).
namespace fpflags {
void clear();
// Throws the ArithmeticError for a raised flag; returns when none is raised.
void check();
// The flags of the three faults raised so far, and raising them again: a pass that works out
// a value ahead of the pixel that uses it keeps the flags that value raised and raises them
// at that pixel, where working it out in place would have raised them.
int raised();
void raise(int flags);
}  // namespace fpflags

}  // namespace pindle

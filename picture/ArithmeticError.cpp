/*
 * Throws ArithmeticError with the user-facing texts and reads, clears and raises the invalid,
 * divide-by-zero and overflow flags through <cfenv>. check clears the flags before throwing, so
 * the next pass starts clean, and it reports only the first raised fault in the fixed order.
 */
#include "picture/ArithmeticError.h"

#include <cfenv>

namespace pindle {

void throwInvalidOperation() {
    throw ArithmeticError(kInvalidOperationText);
}
void throwIntegerDivisionByZero() {
    throw ArithmeticError(kIntegerDivisionByZeroText);
}

namespace fpflags {

void clear() {
    std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void check() {
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (raised == 0) return;
    clear();
    if (raised & FE_INVALID) throw ArithmeticError(kInvalidOperationText);
    if (raised & FE_DIVBYZERO) throw ArithmeticError(kFloatDivisionByZeroText);
    throw ArithmeticError(kOverflowText);
}

int raised() {
    return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

// Zero is skipped, so there is no feraiseexcept call when nothing was kept.
void raise(int flags) {
    if (flags != 0) std::feraiseexcept(flags);
}

}  // namespace fpflags
}  // namespace pindle

/*
 * Checks the numeric helpers: rounding and truncation to 64-bit integers, rounding to double
 * storage, floating-point exception flags reported as ArithmeticError messages, and 32-bit
 * arithmetic that wraps. The flag tests clear the flags first because they are shared state of the
 * thread, and a check would otherwise see faults left by earlier code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "picture/ArithmeticError.h"
#include "picture/Precision.h"

namespace pindle {
namespace {

TEST(Precision, RoundIsTiesToEvenTruncTowardZero) {
    struct Case {
        ext v;
        std::int64_t round, trunc;
    };
    // Ties go to the even neighbour (2.5 to 2, 13.5 to 14), and truncation drops the fraction
    // toward zero (-0.7 to 0).
    for (Case c : {Case{0.5L, 0, 0}, Case{1.5L, 2, 1}, Case{2.5L, 2, 2}, Case{-0.5L, 0, 0},
                   Case{-1.5L, -2, -1}, Case{-2.5L, -2, -2}, Case{12.5L, 12, 12},
                   Case{13.5L, 14, 13}, Case{-0.7L, -1, 0}, Case{639.7L, 640, 639}}) {
        EXPECT_EQ(Round(c.v), c.round) << static_cast<double>(c.v);
        EXPECT_EQ(Trunc(c.v), c.trunc) << static_cast<double>(c.v);
    }
}

TEST(Precision, StoredRoundsToDouble) {
    const ext third = 1.0L / 3;
    // This holds only where ext is wider than double.
    EXPECT_NE(third, stored(third));
    EXPECT_EQ(stored(third), static_cast<ext>(1.0 / 3));
}

TEST(Precision, ConversionFaultsAreReportedNotUndefined) {
    const ext nan = std::numeric_limits<ext>::quiet_NaN();
    EXPECT_THROW(Round(nan), ArithmeticError);
    // 1e30 lies beyond the 64-bit integer range of about 9.2e18.
    EXPECT_THROW(Trunc(1e30L), ArithmeticError);
    // An infinity from a division by zero reports the division, which came first.
    fpflags::clear();
    // volatile keeps the compiler from folding the division, so it happens at run time and raises
    // the flag.
    volatile ext zero = 0;
    const ext inf = 1 / zero;
    try {
        Round(inf);
        FAIL() << "no error";
    } catch (const ArithmeticError& e) {
        EXPECT_STREQ(e.what(), kFloatDivisionByZeroText);
    }
}

TEST(Precision, FlagsGiveTheirMessages) {
    volatile ext zero = 0;
    volatile ext minusOne = -1;
    volatile ext big = 1e4000L;
    struct Case {
        std::function<void()> fault;
        const char* text;
    };
    const Case cases[] = {
        {[&] {
             volatile ext r = std::sqrt(static_cast<ext>(minusOne));
             (void)r;
         },
         kInvalidOperationText},
        {[&] {
             volatile ext r = zero / zero;
             (void)r;
         },
         kInvalidOperationText},
        {[&] {
             volatile ext r = 1 / zero;
             (void)r;
         },
         kFloatDivisionByZeroText},
        {[&] {
             volatile double r = static_cast<double>(big);
             (void)r;
         },
         kOverflowText},
    };
    for (const Case& c : cases) {
        fpflags::clear();
        c.fault();
        try {
            fpflags::check();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ArithmeticError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // A second check that passes shows that a reported fault leaves the flags cleared.
        EXPECT_NO_THROW(fpflags::check()) << "flags stay raised after " << c.text;
    }
}

TEST(Precision, ThirtyTwoBitArithmeticWraps) {
    // 46341 squared is 2147488281, which is 4634 past the 32-bit maximum, so it wraps to
    // 2147488281 - 4294967296.
    EXPECT_EQ(sq32(46341), static_cast<std::int32_t>(2147488281LL - 4294967296LL));
    EXPECT_EQ(add32(2147483647, 1), -2147483647 - 1);
    EXPECT_EQ(sq32(-500), 250000);
}

}  // namespace
}  // namespace pindle

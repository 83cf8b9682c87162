// The error guard: which text the user sees for each kind of failure.
#include <gtest/gtest.h>

#include <new>

#include "picture/ArithmeticError.h"
#include "picture/PictureLimits.h"
#include "platform/ErrorGuard.h"
#include "platform/ScriptedPlatform.h"

namespace pindle {
namespace {

// Each case pairs a message with the text shown. A full stop is added only after a last character
// that sorts above '.', such as a letter, a digit or '/'. Nothing is added after '.' itself or
// after ',' or ')', which sort below it, and an empty text stays empty.
TEST(ErrorGuard, FullStopRule) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Division by zero", "Division by zero."},
        {"Floating point overflow", "Floating point overflow."},
        {"Already ends.", "Already ends."},
        {"Ends with a comma,", "Ends with a comma,"},  // ',' comes before '.'
        {"Size (3)", "Size (3)"},                      // ')' comes before '.'
        {"Path /", "Path /."},                         // '/' comes after '.'
        {"Width 7", "Width 7."},
        {"", ""},
    };
    // The input text is streamed into the assertion, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

// runGuarded returns false for every kind of throw, runs the cleanup and then shows exactly one
// Stop-icon message captioned with the window title. A std::bad_alloc and a thrown int each map to
// their own fixed text.
TEST(ErrorGuard, ShowsEachFailureOnceWithStopIcon) {
    struct Case {
        std::function<void()> fail;
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw ArithmeticError(kInvalidOperationText); }, "Invalid floating point operation."},
        {[] { throw ArithmeticError(kIntegerDivisionByZeroText); }, "Division by zero."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw PictureTooLarge(70000, 5000); }, "Picture too large: 70000 x 5000."},
        {[] { throw 42; }, "Unknown error."},
    };
    for (const Case& c : cases) {
        // A fresh platform per case keeps each case's message count at exactly one.
        ScriptedPlatform platform;
        bool cleanedUp = false;
        EXPECT_FALSE(runGuarded(platform, nullptr, c.fail, [&] {
            cleanedUp = true;
            // This is checked inside the cleanup, which proves the cleanup runs before the message
            // box is raised.
            EXPECT_TRUE(platform.messages().empty());  // before the message
        }));
        EXPECT_TRUE(cleanedUp);
        const auto messages = platform.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QString::fromUtf8(c.shown));
        EXPECT_EQ(messages[0].caption, QStringLiteral("Pindle V3.15"));
        EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
    }
}

// When the work returns normally, runGuarded returns true and never calls the cleanup, or FAIL
// would fire. The platform records no call of any kind, not only no message.
TEST(ErrorGuard, AHandlerThatSucceedsShowsNothing) {
    ScriptedPlatform platform;
    bool ran = false;
    EXPECT_TRUE(runGuarded(
        platform, nullptr, [&] { ran = true; }, [] { FAIL(); }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(platform.calls().empty());
}

}  // namespace
}  // namespace pindle

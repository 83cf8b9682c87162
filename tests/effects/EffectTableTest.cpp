// The table of effects: what the front ends rely on, and the checks of arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/EffectTable.h"
#include "picture/Colour.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

// Arguments that fit the effect on a picture of this size: positions in the middle (a drag
// toward the lower right for a release point), every other number its default.
std::vector<int> middleArguments(const Effect& effect, int width, int height) {
    std::vector<int> values;
    for (const EffectArgument& a : effect.arguments) {
        switch (a.scale) {
            case ArgumentScale::Column:
                values.push_back(std::string(a.name) == "qx" ? width / 2 + 9 : width / 2);
                break;
            case ArgumentScale::Row:
                values.push_back(std::string(a.name) == "qy" ? height / 2 + 5 : height / 2);
                break;
            default:
                values.push_back(a.defaultValue);
        }
    }
    return values;
}

TEST(EffectTable, EntriesAreWhatTheFrontEndsRelyOn) {
    std::set<std::string> names;
    for (const Effect& effect : effects()) {
        SCOPED_TRACE(effect.name);
        EXPECT_TRUE(names.insert(effect.name).second) << "a name used twice";
        // Only the face caricature, which needs the faces found, has no function of its own.
        EXPECT_EQ(effect.run == nullptr, std::string(effect.name) == "face");
        EXPECT_LE(effect.arguments.size(), 8u) << "the work area holds at most 8 numbers";
        std::set<std::string> argumentNames;
        for (const EffectArgument& a : effect.arguments) {
            EXPECT_TRUE(argumentNames.insert(a.name).second) << a.name;
            EXPECT_LE(a.minimum, a.defaultValue) << a.name;
            EXPECT_LE(a.defaultValue, a.maximum) << a.name;
            EXPECT_NE(std::string(a.symbol), "");
            EXPECT_NE(std::string(a.name), "effect") << "the recipe's key for the name";
        }
    }
}

TEST(EffectTable, NamesFindTheirEffects) {
    for (const Effect& effect : effects()) EXPECT_EQ(&effect, findEffect(effect.name));
    EXPECT_EQ(findEffect("frobnicate"), nullptr);
    EXPECT_EQ(findEffect(""), nullptr);
}

TEST(EffectTable, ArgumentsOutOfRangeOrCountAreNamed) {
    const Effect& bulge = *findEffect("bulge");
    const struct {
        std::vector<int> arguments;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {{300, 200, 100, 30}, nullptr},
        {{-5, 99999, 1, 0}, nullptr},  // a centre off the picture and depth 0 are the engine's
        {{300, 200, 30000, 29999}, nullptr},
        {{300, 200, 30001, 30}, "radius 30001 is out of range 1..30000"},
        {{300, 200, 0, 30}, "radius 0 is out of range 1..30000"},
        {{300, 200, 100, -1}, "height -1 is out of range 0..30000"},
        {{1 << 29, 200, 100, 30}, "cx 536870912 is out of range"},
        {{300, 200, 100}, "needs 4 numbers"},
        {{}, "needs 4 numbers"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> problem = argumentProblem(bulge, c.arguments);
        if (!c.problem) {
            EXPECT_FALSE(problem) << *problem;
            continue;
        }
        ASSERT_TRUE(problem) << c.problem;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
    EXPECT_FALSE(argumentProblem(*findEffect("sketch"), {}));
    EXPECT_TRUE(argumentProblem(*findEffect("threshold"), std::vector<int>{256}));
}

// Through the table, every warp whose disc lies inside the picture, and both zooms, keep a
// one-colour picture one colour; every effect leaves an empty picture empty.
TEST(EffectTable, OneColourStaysOneColourAndEmptyStaysEmpty) {
    const Colour colour = rgb(90, 140, 200);
    for (const Effect& effect : effects()) {
        SCOPED_TRACE(effect.name);
        if (!effect.run) continue;  // the faces: tests/faces
        NoProgress progress;
        Picture empty(0, 7);
        applyEffect(effect, empty, middleArguments(effect, 0, 7), progress);
        EXPECT_TRUE(empty.isEmpty());

        const std::string name = effect.name;
        if (name == "sketch" || name == "threshold") continue;  // colours change by design
        Picture picture(301, 251);
        for (int y = 0; y < 251; ++y)
            for (int x = 0; x < 301; ++x) picture.setPixel(x, y, colour);
        applyEffect(effect, picture, middleArguments(effect, 301, 251), progress);
        ASSERT_FALSE(picture.isEmpty());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), colour) << x << "," << y;
    }
}

}  // namespace
}  // namespace pindle

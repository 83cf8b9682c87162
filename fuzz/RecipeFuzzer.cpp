// libFuzzer target: a recipe's text read as the programs read a recipe file, applied to a small
// picture and recorded again, and the recorded recipe's text read back.
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "session/Recipe.h"

namespace {

// A tiny picture keeps every effect cheap; each zoom in makes it 1.25 times as large on both
// sides, so a recipe with more than this many is not applied (eight give 96 x 72).
constexpr int kStartWidth = 16;
constexpr int kStartHeight = 12;
constexpr long kMostZoomsIn = 8;
// The passes work every pixel of their disc, on the picture or off it, so a radius of 10000
// costs seconds under the sanitizers even on this picture while reaching no other code. A
// recipe with a radius above this many pixels (on the largest picture its zooms can make) is
// not applied.
constexpr double kMostRadius = 128;

bool cheap(const pindle::Recipe& recipe, long zoomsIn) {
    const double shorter = std::min(kStartWidth, kStartHeight) * std::pow(1.25, zoomsIn) + 1;
    for (const pindle::RecipeStep& step : recipe.steps) {
        if (!step.effect) continue;
        for (std::size_t i = 0; i < step.values.size(); ++i) {
            if (std::string_view(step.effect->arguments[i].name) != "radius") continue;
            const double radius = recipe.units == pindle::RecipeUnits::Relative
                                      ? std::fabs(step.values[i]) * shorter
                                      : std::fabs(step.values[i]);
            if (radius > kMostRadius) return false;
        }
    }
    return true;
}

const pindle::Picture& start() {
    static const pindle::Picture picture = [] {
        pindle::Picture p(kStartWidth, kStartHeight);
        std::uint32_t state = 7;
        for (int y = 0; y < kStartHeight; ++y)
            for (int x = 0; x < kStartWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                p.setPixel(x, y, state >> 8);
            }
        return p;
    }();
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Text marks are drawn with the system's fonts.
    pindle::fuzz::startGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pindle::Recipe recipe;
    try {
        recipe = pindle::parseRecipe(text, "fuzz.json");
    } catch (const pindle::RecipeError&) {
        return 0;
    }
    // What is read is written again as text that reads back the same.
    std::string written;
    try {
        written = pindle::recipeText(recipe);
    } catch (const pindle::RecipeError&) {
        // A relative recipe that mixes waves of both versions has no version to be written as.
    }
    if (!written.empty() &&
        pindle::recipeText(pindle::parseRecipe(written, "again.json")) != written)
        __builtin_trap();

    const long zoomsIn =
        std::count_if(recipe.steps.begin(), recipe.steps.end(), [](const pindle::RecipeStep& s) {
            return s.effect && std::string_view(s.effect->name) == "zoomin";
        });
    if (zoomsIn > kMostZoomsIn || !cheap(recipe, zoomsIn)) return 0;
    for (const pindle::RecipeUnits units :
         {pindle::RecipeUnits::Pixels, pindle::RecipeUnits::Relative}) {
        pindle::Picture picture = start();
        pindle::Recipe applied;
        applied.units = units;
        try {
            pindle::applyRecipe(recipe, picture, "fuzz.json", &applied);
        } catch (const std::bad_alloc&) {
            continue;
        } catch (const std::exception&) {
            // Refused: an argument out of range on this picture, or the effect's own error.
            continue;
        }
        // The steps as applied, in pixels or relative to the picture, read back as they were.
        const std::string again = pindle::recipeText(applied);
        if (pindle::recipeText(pindle::parseRecipe(again, "applied.json")) != again)
            __builtin_trap();
    }
    return 0;
}

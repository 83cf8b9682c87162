#include "session/Recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pindle {

namespace {

// The picture side an argument is kept relative to; -1 for one kept as it is.
int relativeSize(ArgumentScale scale, int width, int height) {
    switch (scale) {
        case ArgumentScale::Column:
            return width;
        case ArgumentScale::Row:
            return height;
        case ArgumentScale::Length:
            return std::min(width, height);
        case ArgumentScale::None:
            break;
    }
    return -1;
}

}  // namespace

void Recipe::add(const Effect& effect, std::span<const int> arguments, int width, int height) {
    RecipeStep step{&effect, {}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const int size = relativeSize(effect.arguments[i].scale, width, height);
        if (units == RecipeUnits::Relative && size >= 0)
            step.values.push_back(size == 0 ? 0.0 : double(arguments[i]) / double(size));
        else
            step.values.push_back(arguments[i]);
    }
    steps.push_back(std::move(step));
}

std::vector<int> pixelArguments(const RecipeStep& step, RecipeUnits units, int width, int height) {
    std::vector<int> pixels;
    for (std::size_t i = 0; i < step.values.size(); ++i) {
        const EffectArgument& argument = step.effect->arguments[i];
        const int size = relativeSize(argument.scale, width, height);
        double value = step.values[i];
        // A fraction times the side; for the side it was taken from this gives back the pixel
        // it came from, since the quotient and the product are each within half a unit in the
        // last place.
        if (units == RecipeUnits::Relative && size >= 0) value = value * double(size);
        const long long rounded = std::llround(value);
        if (rounded < argument.minimum || rounded > argument.maximum)
            throw RecipeError(std::string(argument.name) + " " + std::to_string(rounded) +
                              " is out of range " + std::to_string(argument.minimum) + ".." +
                              std::to_string(argument.maximum) + " on a picture of " +
                              std::to_string(width) + " x " + std::to_string(height));
        pixels.push_back(static_cast<int>(rounded));
    }
    return pixels;
}

void applyRecipe(const Recipe& recipe, Picture& picture, std::string_view place, Recipe* applied) {
    Picture result = picture;
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        // Every effect leaves an empty picture empty; relative numbers have nothing to scale by.
        if (recipe.units == RecipeUnits::Relative && result.isEmpty()) continue;
        const RecipeStep& step = recipe.steps[i];
        std::vector<int> arguments;
        try {
            arguments = pixelArguments(step, recipe.units, result.width(), result.height());
        } catch (const RecipeError& e) {
            throw RecipeError(std::string(place) + ": operation " + std::to_string(i + 1) + " (" +
                              step.effect->name + "): " + e.what());
        }
        if (applied) applied->add(*step.effect, arguments, result.width(), result.height());
        NoProgress progress;
        applyEffect(*step.effect, result, arguments, progress);
    }
    picture = std::move(result);
}

}  // namespace pindle

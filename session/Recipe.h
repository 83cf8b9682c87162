#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/EffectTable.h"
#include "picture/Colour.h"
#include "picture/Picture.h"

namespace pindle {

// A recipe that cannot be read or applied; the text is one line that names the place
// ("recipe.json: operation 3: radius 90000 is out of range 1..30000").
class RecipeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a recipe keeps positions and lengths. In relative units a column is kept as a fraction
// of the width, a row of the height, and a radius or depth of the shorter side, each of the
// picture as it is when that operation runs (after any zoom before it); applying rounds the
// product to the nearest whole pixel, halves away from zero. The same picture size gives back
// the same pixels exactly. The wave's xscale follows the width, its yscale the height and its
// amplitude the shorter side, except in recipes of version 1, which kept them in pixels.
enum class RecipeUnits { Pixels, Relative };

// The recipe format's version that this program writes. It reads this one and version 1.
inline constexpr int kRecipeVersion = 2;

// A mark of the marking page: the dashed line from its first point to its second, `width`
// pixels wide; the pen's discs of radius `width` at each point in turn; or the text stamped
// in `font` (Qt's text form of a font) from a label of labelWidth x labelHeight whose top left
// is the one point. Points and width are in the recipe's units (in relative units the points
// as columns and rows, the width as a length); a text's font and label stay as they are.
struct RecipeMark {
    enum class Kind { Line, Pen, Text };
    Kind kind = Kind::Line;
    Colour colour = 0;
    double width = 1;
    std::vector<std::pair<double, double>> points;
    std::string text;  // UTF-8
    std::string font;
    int labelWidth = 0;
    int labelHeight = 0;
};

// The largest text label a recipe may stamp, in pixels, and its longest text.
inline constexpr long long kMostLabelPixels = 1 << 24;
inline constexpr int kMostTextLength = 100000;
// The largest font size of a text mark, in points or pixels.
inline constexpr int kMostFontSize = 1000;

// One operation: an effect of the table and its numbers, in the recipe's units; or, when
// `effect` is nullptr, a mark.
struct RecipeStep {
    const Effect* effect = nullptr;
    std::vector<double> values;
    RecipeMark mark;
    // The version of the recipe the step was read from, which says how its numbers scale in
    // relative units (recipeScale).
    int version = kRecipeVersion;
};

// How the effect's argument scales in a relative recipe of this version: as the table says,
// except the wave's numbers in version 1, which are kept as they are.
ArgumentScale recipeScale(const Effect& effect, std::size_t argument, int version);

// The widths of lines and the radii of pen discs a recipe accepts, in pixels, and how far off
// the picture a mark's point may lie.
inline constexpr int kMostMarkWidth = 1000;
inline constexpr int kMostMarkCoordinate = 1 << 28;

// The step's effect name, or "line", "pen" or "text".
const char* stepName(const RecipeStep& step);

struct Recipe {
    RecipeUnits units = RecipeUnits::Pixels;
    std::vector<RecipeStep> steps;

    // Records an operation applied with these pixel arguments to a picture of this size.
    void add(const Effect& effect, std::span<const int> arguments, int width, int height);
    // Records a mark given in pixels, drawn on a picture of this size.
    void add(const RecipeMark& mark, int width, int height);
};

// A recipe file larger than this is refused before it is read.
inline constexpr std::size_t kMostRecipeBytes = 1 << 20;

// The recipe as JSON text: {"format": "pindle-recipe", "version": 2, "units": ...,
// "operations": [{"effect": "bulge", "cx": 300, ...}, ...]}. A relative recipe whose wave steps
// were read from version 1 is written as version 1, so that it reads back the same; one that
// mixes them with waves of version 2 cannot be written and throws RecipeError.
std::string recipeText(const Recipe& recipe);
// Reads a recipe's text; `place` (the file name) starts every message. Throws RecipeError for
// anything but a complete recipe of a version this program reads, naming effects of the table
// with numbers in their ranges.
Recipe parseRecipe(std::string_view text, std::string_view place);
// The same from a file, refused when it is larger than kMostRecipeBytes.
Recipe readRecipeFile(const std::string& path);
// Writes the file in full or not at all (an existing file stays as it was on failure).
void writeRecipeFile(const std::string& path, const Recipe& recipe);

// The step's arguments in pixels for a picture of this size. Throws RecipeError (without a
// place) when one is out of its range there.
std::vector<int> pixelArguments(const RecipeStep& step, RecipeUnits units, int width, int height);
// The mark in pixels for a picture of this size. Throws RecipeError (without a place) when a
// number is out of its range there or a text's font cannot be used.
RecipeMark pixelMark(const RecipeMark& mark, RecipeUnits units, int width, int height);
// Draws a mark given in pixels into the picture, as the marking page draws it. A text mark
// needs the fonts of a Qt application; without one it throws RecipeError.
void drawMark(const RecipeMark& mark, Picture& picture);
// Applies every step in order, through a session of its own (Session::applyRecipe). On any
// failure the picture is unchanged: RecipeError (naming `place` and the operation) for an
// argument out of range on this picture, or the effect's own error. Each step applied is also
// added to `applied`, when given, in that recipe's units.
void applyRecipe(const Recipe& recipe, Picture& picture, std::string_view place,
                 Recipe* applied = nullptr);

}  // namespace pindle

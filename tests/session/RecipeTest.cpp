// Recipes: the text and back, relative units, and what a damaged or hostile recipe gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "session/Recipe.h"

namespace fs = std::filesystem;

namespace pindle {
namespace {

Picture noise(int width, int height) {
    Picture p(width, height);
    std::mt19937 rng(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
    return p;
}

std::string withOperations(const std::string& operations, const std::string& units = "pixels") {
    return R"({"format": "pindle-recipe", "version": 1, "units": ")" + units +
           R"(", "operations": [)" + operations + "]}";
}

// The message for a recipe's text, or "" when it is read.
std::string refusal(const std::string& text) {
    try {
        parseRecipe(text, "r.json");
    } catch (const RecipeError& e) {
        return e.what();
    }
    return "";
}

// A recipe with every effect of the table, at several picture sizes (a zoom changes the size
// the next operation is recorded at).
Recipe everyEffect(RecipeUnits units) {
    Recipe recipe;
    recipe.units = units;
    int width = 605, height = 469;
    for (const Effect& effect : effects()) {
        if (!effect.run) continue;  // the faces are kept as the effects they made
        std::vector<int> values;
        for (const EffectArgument& a : effect.arguments)
            values.push_back(a.scale == ArgumentScale::Column ? width / 3
                             : a.scale == ArgumentScale::Row  ? height - 7
                                                              : a.defaultValue);
        recipe.add(effect, values, width, height);
        if (std::string(effect.name) == "zoomin") width = 756, height = 586;
    }
    recipe.add(
        RecipeMark{RecipeMark::Kind::Line, rgb(255, 0, 16), 3, {{10, 20}, {300, 7}}, {}, {}, 0, 0},
        width, height);
    recipe.add(
        RecipeMark{
            RecipeMark::Kind::Pen, rgb(1, 2, 3), 5, {{40, 40}, {41, 45}, {-3, 50}}, {}, {}, 0, 0},
        width, height);
    recipe.add(RecipeMark{RecipeMark::Kind::Text,
                          rgb(9, 8, 7),
                          0,
                          {{-4, 30}},
                          "a \"b\"\n\\c\té",
                          "Sans Serif,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1",
                          40,
                          30},
               width, height);
    return recipe;
}

TEST(Recipe, TextReadsBackAsTheSameRecipe) {
    for (RecipeUnits units : {RecipeUnits::Pixels, RecipeUnits::Relative}) {
        const Recipe recipe = everyEffect(units);
        const std::string text = recipeText(recipe);
        const Recipe back = parseRecipe(text, "r.json");
        EXPECT_EQ(back.units, units);
        ASSERT_EQ(back.steps.size(), recipe.steps.size());
        for (std::size_t i = 0; i < back.steps.size(); ++i) {
            EXPECT_EQ(back.steps[i].effect, recipe.steps[i].effect) << i;
            EXPECT_EQ(back.steps[i].values, recipe.steps[i].values) << i << "\n" << text;
        }
        EXPECT_EQ(recipeText(back), text);
    }
}

// A relative value gives back its pixel on a picture of the size it was taken at, for every
// position of large pictures too; on another size it is the product rounded, halves away
// from zero.
TEST(Recipe, RelativeUnitsGiveBackThePixelsAndScale) {
    const Effect& bulge = *findEffect("bulge");
    for (int width : {1, 3, 605, 6000, 99991})
        for (int x : {0, 1, width / 3, width - 1, -width, 7 * width + 5}) {
            Recipe recipe;
            recipe.units = RecipeUnits::Relative;
            const int arguments[] = {x, 2, 1, 0};
            recipe.add(bulge, arguments, width, 469);
            const Recipe back = parseRecipe(recipeText(recipe), "r.json");
            EXPECT_EQ(pixelArguments(back.steps[0], back.units, width, 469),
                      std::vector<int>({x, 2, 1, 0}))
                << width << " " << x;
        }
    RecipeStep step{&bulge, {0.5, -0.25, 0.5, 0.1}, {}};
    // cx: 0.5 * 605 = 302.5 -> 303; cy: -0.25 * 10 = -2.5 -> -3; lengths of the shorter side 10.
    EXPECT_EQ(pixelArguments(step, RecipeUnits::Relative, 605, 10),
              std::vector<int>({303, -3, 5, 1}));
    // The wave's xscale follows the width, its yscale the height, its amplitude the shorter
    // side; a step read from version 1 keeps them as they are.
    RecipeStep wave{findEffect("wave"), {0.005, 0.01, 0.0025}, {}};
    EXPECT_EQ(pixelArguments(wave, RecipeUnits::Relative, 6000, 4000),
              std::vector<int>({30, 40, 10}));
    RecipeStep oldWave{findEffect("wave"), {2, 6, 2}, {}, 1};
    EXPECT_EQ(pixelArguments(oldWave, RecipeUnits::Relative, 6000, 4000),
              std::vector<int>({2, 6, 2}));
}

TEST(Recipe, DamagedAndHostileRecipesAreRefusedWithOneLineNamingThePlace) {
    const std::string bulge =
        R"({"effect": "bulge", "cx": 10, "cy": 10, "radius": 9, "height": 3})";
    const std::string good = withOperations(bulge + ", " + bulge);
    ASSERT_EQ(refusal(good), "");
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {good.substr(0, good.size() - 9), "r.json: not readable as JSON at byte"},
        {"", "not readable as JSON"},
        {"[1, 2]", "not a recipe"},
        {R"({"format": "other", "version": 1, "units": "pixels", "operations": []})",
         "not a recipe"},
        {R"({"format": "pindle-recipe", "version": 3, "units": "pixels", "operations": []})",
         "r.json: recipe version 3 is not supported; this program reads versions 1 and 2"},
        {R"({"format": "pindle-recipe", "version": 1.5, "units": "pixels", "operations": []})",
         "recipe version 1.5 is not supported"},
        {R"({"format": "pindle-recipe", "units": "pixels", "operations": []})", "version (none)"},
        {R"({"format": "pindle-recipe", "version": 1, "units": "inches", "operations": []})",
         "\"units\" must be"},
        {R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": {}})",
         "\"operations\" must be a list"},
        {R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [],
            "extra": 1})",
         "unknown field \"extra\""},
        {withOperations(bulge + R"(, {"effect": "frobnicate"})"),
         "r.json: operation 2: unknown effect \"frobnicate\""},
        {withOperations(R"({"effect": "face", "eyes": 60})"),
         "r.json: operation 1: \"face\" is not kept in recipes"},
        {withOperations(bulge + ", 7"), "r.json: operation 2: not an object"},
        {withOperations(R"({"cx": 1})"), "operation 1: no \"effect\" name"},
        {withOperations(
             R"({"effect": "bulge", "cx": 10, "cy": 10, "radius": 9000000, "height": 3})"),
         "r.json: operation 1 (bulge): radius 9000000 is out of range 1..30000"},
        {withOperations(R"({"effect": "bulge", "cx": 10, "cy": 10, "radius": 9})"),
         "operation 1 (bulge): no \"height\""},
        {withOperations(R"({"effect": "bulge", "cx": 10, "cy": 10, "radius": "9", "height": 3})"),
         "operation 1 (bulge): \"radius\" must be a number"},
        {withOperations(R"({"effect": "bulge", "cx": 10.5, "cy": 10, "radius": 9, "height": 3})"),
         "cx 10.5 is not a whole number"},
        {withOperations(R"({"effect": "bulge", "cx": 1e999, "cy": 10, "radius": 9, "height": 3})"),
         "not readable as JSON"},
        {withOperations(R"({"effect": "bulge", "cx": 1e300, "cy": 10, "radius": 9, "height": 3})"),
         "is out of range"},
        {withOperations(R"({"effect": "bulge", "cx": 1e300, "cy": 0, "radius": 0.1, "height": 0})",
                        "relative"),
         "cx 1e+300 is out of range for a relative value"},
        {withOperations(R"({"effect": "sketch", "radius": 3})"),
         "operation 1 (sketch): unknown field \"radius\""},
        {withOperations(std::string(100000, '[') + std::string(100000, ']')), "not readable"},
        {withOperations(R"({"effect": "bulge", "cx": )" + std::string(500, '[') +
                        std::string(500, ']') + R"(, "cy": 1, "radius": 9, "height": 3})"),
         "\"cx\" must be a number"},
        {good + std::string(kMostRecipeBytes, ' '), "r.json: larger than 1048576 bytes"},
        {withOperations(R"({"mark": "circle", "colour": "#000000"})"),
         "operation 1: unknown mark \"circle\""},
        {withOperations(
             R"({"mark": "line", "colour": "red", "width": 3, "points": [[1, 2], [3, 4]]})"),
         "operation 1 (line): \"colour\" must be \"#rrggbb\""},
        {withOperations(R"({"mark": "line", "colour": "#ff0000", "width": 3, "points": [[1, 2]]})"),
         "operation 1 (line): a line has two points"},
        {withOperations(R"({"mark": "pen", "colour": "#ff0000", "radius": 0, "points": [[1, 2]]})"),
         "operation 1 (pen): radius 0 is out of range 1..1000"},
        {withOperations(
             R"({"mark": "pen", "colour": "#ff0000", "radius": 2, "points": [[1, 2], [3]]})"),
         "operation 1 (pen): point 2 must be [x, y]"},
        {withOperations(R"({"mark": "text", "colour": "#000000", "font": "Sans", "text": "x",
                            "size": [100000, 100000], "points": [[1, 2]]})"),
         "operation 1 (text): the label's size 100000 x 100000 is out of range"},
        {withOperations(R"({"mark": "text", "colour": "#000000", "font": "Sans", "text": "x",
                            "size": [10, 10], "width": 3, "points": [[1, 2]]})"),
         "operation 1 (text): unknown field \"width\""},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << c.text.substr(0, 200) << "\n-> " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(message.rfind("r.json: ", 0), 0u) << message;
    }
}

TEST(Recipe, FilesOverTheCapAndMissingFilesAreRefusedUnread) {
    const fs::path dir = fs::temp_directory_path() / "pindle-recipe-test";
    fs::create_directories(dir);
    const std::string big = (dir / "big.json").string();
    {
        std::ofstream out(big, std::ios::binary);
        out << withOperations(std::string(10 << 20, ' '));
    }
    try {
        readRecipeFile(big);
        ADD_FAILURE() << "a 10 MB recipe was read";
    } catch (const RecipeError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
    }
    EXPECT_THROW(readRecipeFile((dir / "missing.json").string()), RecipeError);
    EXPECT_THROW(readRecipeFile(dir.string()), RecipeError);

    const std::string saved = (dir / "saved.json").string();
    writeRecipeFile(saved, everyEffect(RecipeUnits::Pixels));
    EXPECT_EQ(recipeText(readRecipeFile(saved)), recipeText(everyEffect(RecipeUnits::Pixels)));
    fs::remove_all(dir);
}

// A recipe applies all of its operations or none: one that fails part-way leaves the picture
// as it was, whether a scaled number falls out of range or the effect itself fails.
TEST(Recipe, ApplyingChangesAllOrNothing) {
    const Picture original = noise(60, 40);
    const std::string twirl =
        R"({"effect": "twirlright", "cx": 0.5, "cy": 0.5, "radius": 0.5, "depth": 0.1})";
    const struct {
        std::string text;
        int width, height;
        std::string message;
    } cases[] = {
        // On a picture 40 high the twirl runs; the tiny radius then rounds to 0.
        {withOperations(
             twirl + R"(, {"effect": "bulge", "cx": 0.5, "cy": 0.5, "radius": 0.001, "height": 0})",
             "relative"),
         60, 40,
         "t.json: operation 2 (bulge): radius 0 is out of range 1..30000 on a picture of 60 x 40"},
        {withOperations(
             R"({"effect": "zoomin"}, {"effect": "bulge", "cx": 5, "cy": 5, "radius": 9, "height": 0})"),
         60, 40, "Floating point"},
    };
    for (const auto& c : cases) {
        const Recipe recipe = parseRecipe(c.text, "t.json");
        Picture picture = original;
        try {
            applyRecipe(recipe, picture, "t.json");
            ADD_FAILURE() << c.text;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(picture == original) << c.text;
    }
    // The same recipe's first operation alone does change it.
    Picture picture = original;
    applyRecipe(parseRecipe(withOperations(twirl, "relative"), "t.json"), picture, "t.json");
    EXPECT_FALSE(picture == original);
}

// The wave's numbers in relative units give back their pixels on the picture they were taken
// at, negative and extreme ones too.
TEST(Recipe, RelativeWaveGivesBackItsPixels) {
    const Effect& wave = *findEffect("wave");
    const std::vector<int> cases[] = {
        {2, 6, 2}, {-30000, 30000, -7}, {0, 1, -1}, {29999, -3, 30000}};
    for (const auto& [width, height] : {std::pair{400, 600}, {1, 1}, {6000, 4000}, {99991, 3}})
        for (const std::vector<int>& arguments : cases) {
            Recipe recipe;
            recipe.units = RecipeUnits::Relative;
            recipe.add(wave, arguments, width, height);
            const Recipe back = parseRecipe(recipeText(recipe), "r.json");
            EXPECT_EQ(pixelArguments(back.steps[0], back.units, width, height), arguments)
                << width << " x " << height << "\n"
                << recipeText(recipe);
        }
}

// A picture without fine detail, the same at every size: what a wave does to it can be seen
// in a copy ten times smaller.
Picture smooth(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            p.setPixel(x, y,
                       rgb(int(127.5 + 120 * std::sin(6.2832 * 3 * u)),
                           int(127.5 + 120 * std::cos(6.2832 * 2 * v)), int(127 * (u + v))));
        }
    return p;
}

// The mean difference of the channels between `small` and `large` taken down by `factor`
// (each block of factor x factor pixels averaged).
double meanDifference(const Picture& small, const Picture& large, int factor) {
    double total = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            double sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const Colour c = large.pixel(x * factor + dx, y * factor + dy);
                    sum[0] += redOf(c), sum[1] += greenOf(c), sum[2] += blueOf(c);
                }
            const Colour c = small.pixel(x, y);
            const double n = factor * factor;
            total += std::fabs(sum[0] / n - redOf(c)) + std::fabs(sum[1] / n - greenOf(c)) +
                     std::fabs(sum[2] / n - blueOf(c));
        }
    return total / (3.0 * small.width() * small.height());
}

// A relative recipe with a wave made on 400 x 600 makes the same wave, in proportion, on a
// picture ten times as large; before, its numbers stayed pixels and the wave all but vanished.
TEST(Recipe, RelativeWaveScalesWithThePicture) {
    const Effect& wave = *findEffect("wave");
    const int arguments[] = {20, 30, 12};
    Recipe made;
    made.units = RecipeUnits::Relative;
    made.add(wave, arguments, 400, 600);
    const Recipe recipe = parseRecipe(recipeText(made), "r.json");
    EXPECT_EQ(pixelArguments(recipe.steps[0], recipe.units, 4000, 6000),
              std::vector<int>({200, 300, 120}));

    const Picture small = smooth(400, 600);
    const Picture large = smooth(4000, 6000);
    Picture smallWaved = small;
    applyRecipe(recipe, smallWaved, "r.json");
    Picture largeWaved = large;
    applyRecipe(recipe, largeWaved, "r.json");
    // The same picture size gives the same bytes as the wave applied in pixels.
    Picture direct = small;
    NoProgress progress;
    applyEffect(wave, direct, arguments, progress);
    EXPECT_TRUE(smallWaved == direct);

    const double unwaved = meanDifference(smallWaved, large, 10);
    const double scaled = meanDifference(smallWaved, largeWaved, 10);
    EXPECT_LT(scaled, unwaved / 5) << scaled << " against " << unwaved;
    // The recipe as version 1 wrote it: the wave's numbers in pixels.
    const std::string old = withOperations(
        R"({"effect": "wave", "xscale": 20, "yscale": 30, "amplitude": 12})", "relative");
    Picture oldWaved = large;
    applyRecipe(parseRecipe(old, "old.json"), oldWaved, "old.json");
    EXPECT_GT(meanDifference(smallWaved, oldWaved, 10), 5 * scaled);
}

// Version 1 relative recipes keep reading their wave's numbers as pixels, whole ones only;
// saved again they stay version 1; applied and recorded anew they become version 2.
TEST(Recipe, VersionOneRelativeWaveReadsAsBefore) {
    const std::string wave = R"({"effect": "wave", "xscale": 2, "yscale": 6, "amplitude": 2})";
    const std::string bulge =
        R"({"effect": "bulge", "cx": 0.5, "cy": 0.25, "radius": 0.1, "height": 0.05})";
    const std::string text = withOperations(bulge + ", " + wave, "relative");
    const Recipe recipe = parseRecipe(text, "old.json");
    ASSERT_EQ(recipe.steps.size(), 2u);
    EXPECT_EQ(pixelArguments(recipe.steps[0], recipe.units, 600, 400),
              std::vector<int>({300, 100, 40, 20}));
    for (const auto& [width, height] : {std::pair{600, 400}, {6000, 4000}, {17, 9}})
        EXPECT_EQ(pixelArguments(recipe.steps[1], recipe.units, width, height),
                  std::vector<int>({2, 6, 2}));
    EXPECT_EQ(recipeText(parseRecipe(recipeText(recipe), "again.json")), recipeText(recipe));
    EXPECT_NE(recipeText(recipe).find("\"version\": 1"), std::string::npos) << recipeText(recipe);
    EXPECT_NE(
        refusal(withOperations(R"({"effect": "wave", "xscale": 0.5, "yscale": 6, "amplitude": 2})",
                               "relative"))
            .find("xscale 0.5 is not a whole number"),
        std::string::npos);

    const Picture original = noise(600, 400);
    Picture picture = original;
    Recipe applied;
    applied.units = RecipeUnits::Relative;
    applyRecipe(recipe, picture, "old.json", &applied);
    Picture direct = original;
    NoProgress progress;
    applyEffect(*findEffect("bulge"), direct, std::vector<int>{300, 100, 40, 20}, progress);
    applyEffect(*findEffect("wave"), direct, std::vector<int>{2, 6, 2}, progress);
    EXPECT_TRUE(picture == direct);
    const std::string again = recipeText(applied);
    EXPECT_NE(again.find("\"version\": 2"), std::string::npos) << again;
    Picture replayed = original;
    applyRecipe(parseRecipe(again, "again.json"), replayed, "again.json");
    EXPECT_TRUE(replayed == direct);

    // Waves of both versions in one relative recipe have no version to be written as.
    Recipe mixed = recipe;
    const int arguments[] = {2, 6, 2};
    mixed.add(*findEffect("wave"), arguments, 600, 400);
    EXPECT_THROW(recipeText(mixed), RecipeError);
}

// A recipe recorded in relative units reads back and gives the same pixels, whatever pixel
// values it was made with: positions far off a small picture once made relative numbers that
// the reader refused.
TEST(Recipe, RelativeRecordingOfAnyPixelRecipeReadsBack) {
    const std::string far = std::to_string(kMostMarkCoordinate);
    const std::string text =
        withOperations(R"({"effect": "bulge", "cx": )" + far + R"(, "cy": -)" + far +
                       R"(, "radius": 5, "height": 3},
           {"effect": "smear", "cx": 3, "cy": 3, "qx": -)" +
                       far + R"(, "qy": )" + far +
                       R"(, "radius": 4},
           {"effect": "wave", "xscale": -30000, "yscale": 30000, "amplitude": 30000},
           {"mark": "line", "colour": "#ff0000", "width": 1000, "points": [[)" +
                       far + ", -" + far + R"(], [0, 0]]})");
    for (const auto& [width, height] : {std::pair{1, 1}, {16, 12}, {3, 1}}) {
        const Recipe recipe = parseRecipe(text, "r.json");
        Picture picture = noise(width, height);
        const Picture original = picture;
        Recipe relative;
        relative.units = RecipeUnits::Relative;
        applyRecipe(recipe, picture, "r.json", &relative);
        const std::string saved = recipeText(relative);
        Picture again = original;
        ASSERT_EQ(refusal(saved), "") << saved;
        applyRecipe(parseRecipe(saved, "r.json"), again, "r.json");
        EXPECT_TRUE(again == picture) << width << " x " << height;
    }
}

}  // namespace
}  // namespace pindle

/*
 * Converts recipe steps between picture pixels and the recipe's units, draws marks, and replays a
 * recipe on a picture. The Recipe::add overloads record a step; in relative units they divide each
 * value by the picture side it scales with. pixelArguments and pixelMark multiply back, round, and
 * throw RecipeError for values out of range. applyRecipe runs the recipe in a new session, copies
 * the result back, and appends the recorded steps to the given recipe if there is one.
 */
#include "session/Recipe.h"

#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "marks/DashedLine.h"
#include "marks/PenDisc.h"
#include "marks/QtColour.h"
#include "marks/TextStamp.h"
#include "session/Session.h"

namespace pindle {

namespace {

// The picture side an argument is kept relative to; -1 for one kept as it is.
int relativeSize(ArgumentScale scale, int width, int height) {
    // Column scales with the width, Row with the height, and Length with the shorter side. For
    // example, a 640 x 480 picture gives 480 for Length.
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

// A value in the recipe's units as whole pixels: rounded to the nearest, halves away from zero.
long long toPixels(double value, RecipeUnits units, int size) {
    if (units == RecipeUnits::Relative && size >= 0) value = value * double(size);
    // For example, 0.25 of a side of 10 is 2.5, which rounds to 3; -2.5 rounds to -3.
    return std::llround(value);
}

double fromPixels(int value, RecipeUnits units, int size) {
    if (units != RecipeUnits::Relative || size < 0) return value;
    // A zero side gives 0 rather than a division by zero; on replay, 0 times any side is 0 again.
    return size == 0 ? 0.0 : double(value) / double(size);
}

void checkRange(const char* name, long long value, long long minimum, long long maximum, int width,
                int height) {
    if (value < minimum || value > maximum)
        throw RecipeError(std::string(name) + " " + std::to_string(value) + " is out of range " +
                          std::to_string(minimum) + ".." + std::to_string(maximum) +
                          " on a picture of " + std::to_string(width) + " x " +
                          std::to_string(height));
}

}  // namespace

RecipeMark pixelMark(const RecipeMark& mark, RecipeUnits units, int width, int height) {
    RecipeMark pixels = mark;
    if (mark.kind == RecipeMark::Kind::Text) {
        // A huge font would make huge glyphs whatever the label's size.
        QFont font;
        if (!font.fromString(QString::fromStdString(mark.font)))
            throw RecipeError("font \"" + mark.font + "\" is not a font's description");
        // Qt reports -1 for whichever size the description leaves unset, so checking both sizes
        // catches the one in use.
        if (font.pointSizeF() > kMostFontSize || font.pixelSize() > kMostFontSize)
            throw RecipeError("the font's size is out of range (at most " +
                              std::to_string(kMostFontSize) + ")");
    } else {
        // Line widths and pen radii scale with the shorter side, as Length arguments do, and must
        // come to at least 1 pixel.
        const long long w = toPixels(mark.width, units, std::min(width, height));
        checkRange(mark.kind == RecipeMark::Kind::Line ? "width" : "radius", w, 1, kMostMarkWidth,
                   width, height);
        pixels.width = static_cast<double>(w);
    }
    // Points are checked against plus or minus kMostMarkCoordinate, not against the picture, so a
    // mark may lie partly or wholly outside it.
    for (auto& [x, y] : pixels.points) {
        const long long px = toPixels(x, units, width);
        const long long py = toPixels(y, units, height);
        checkRange("x", px, -kMostMarkCoordinate, kMostMarkCoordinate, width, height);
        checkRange("y", py, -kMostMarkCoordinate, kMostMarkCoordinate, width, height);
        x = static_cast<double>(px);
        y = static_cast<double>(py);
    }
    return pixels;
}

ArgumentScale recipeScale(const Effect& effect, std::size_t argument, int version) {
    // For steps below version 2, the wave's arguments are read as given and never scaled to the
    // picture.
    if (version < 2 && std::string_view(effect.name) == "wave") return ArgumentScale::None;
    return effect.arguments.at(argument).scale;
}

const char* stepName(const RecipeStep& step) {
    if (step.effect) return step.effect->name;
    switch (step.mark.kind) {
        case RecipeMark::Kind::Line:
            return "line";
        case RecipeMark::Kind::Pen:
            return "pen";
        case RecipeMark::Kind::Text:
            break;
    }
    return "text";
}

void drawMark(const RecipeMark& mark, Picture& picture) {
    // For a line this is the dash line's width; for the pen it is the disc radius, matching the
    // names pixelMark checks.
    const int width = static_cast<int>(mark.width);
    if (mark.kind == RecipeMark::Kind::Line) {
        if (mark.points.size() != 2) throw std::logic_error("a line has two points");
        drawDashedLine(picture, QPoint(int(mark.points[0].first), int(mark.points[0].second)),
                       QPoint(int(mark.points[1].first), int(mark.points[1].second)), width,
                       mark.colour);
        return;
    }
    if (mark.kind == RecipeMark::Kind::Text) {
        // Only text needs this check; lines and pen strokes are drawn without any Qt application.
        if (!QGuiApplication::instance())
            throw RecipeError("a text mark needs the fonts of a Qt application");
        QFont font;
        font.fromString(QString::fromStdString(mark.font));
        stampText(picture, QString::fromStdString(mark.text), font, toQColor(mark.colour),
                  QSize(mark.labelWidth, mark.labelHeight), int(mark.points.at(0).first),
                  int(mark.points.at(0).second));
        return;
    }
    // The pen: its disc at the first point, then along the way from each point to the next,
    // as the window draws a stroke.
    for (std::size_t i = 0; i < mark.points.size(); ++i) {
        const auto x = static_cast<std::int64_t>(mark.points[i].first);
        const auto y = static_cast<std::int64_t>(mark.points[i].second);
        if (i == 0) {
            stampDisc(picture, x, y, width, mark.colour);
        } else {
            stampStroke(picture, static_cast<std::int64_t>(mark.points[i - 1].first),
                        static_cast<std::int64_t>(mark.points[i - 1].second), x, y, width,
                        mark.colour);
        }
    }
}

void Recipe::add(const RecipeMark& mark, int width, int height) {
    RecipeStep step;
    step.mark = mark;
    if (mark.kind != RecipeMark::Kind::Text)
        step.mark.width = fromPixels(int(mark.width), units, std::min(width, height));
    for (auto& [x, y] : step.mark.points) {
        x = fromPixels(int(x), units, width);
        y = fromPixels(int(y), units, height);
    }
    steps.push_back(std::move(step));
}

void Recipe::add(const Effect& effect, std::span<const int> arguments, int width, int height) {
    RecipeStep step{&effect, {}, {}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The step's version picks the scale, as it does on replay. For example, in relative units
        // on 640 x 480, a Column argument of 320 is stored as 0.5.
        const int size = relativeSize(recipeScale(effect, i, step.version), width, height);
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
        const int size = relativeSize(recipeScale(*step.effect, i, step.version), width, height);
        double value = step.values[i];
        // A fraction times the side; for the side it was taken from this gives back the pixel
        // it came from, since the quotient and the product are each within half a unit in the
        // last place.
        if (units == RecipeUnits::Relative && size >= 0) value = value * double(size);
        const long long rounded = std::llround(value);
        // The error names the picture size because the same relative recipe can fit one picture
        // and not another. For example, 0.5 of a 3000-wide column is 1500.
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
    // A new session, so the caller's own session and its undo states are untouched; it starts from
    // the picture with its history reset before the steps run.
    Session session;
    session.setPicture(picture);
    session.resetHistory();
    session.applyRecipe(recipe, place);
    picture = session.picture();
    if (!applied) return;
    // The steps this session recorded, expressed in the units of applied, so they can be appended
    // to it directly.
    const Recipe done = session.recipeRecorder().recipe(applied->units);
    applied->steps.insert(applied->steps.end(), done.steps.begin(), done.steps.end());
}

}  // namespace pindle

// The recipe's text: JSON written by hand (fields in a fixed order, numbers as the shortest
// text that reads back the same), read with Qt's parser and then checked field by field.
#include <sys/stat.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "files/Writers.h"
#include "session/Recipe.h"

namespace pindle {

namespace {

// The value every recipe's "format" field must hold: recipeText writes it first, and parseRecipe
// refuses any document whose "format" differs.
constexpr const char* kFormat = "pindle-recipe";
// Relative numbers beyond this many picture sides are refused as damaged. Every pixel value a
// recipe accepts, recorded on a picture one pixel wide, stays within it, so that a recipe
// saved in relative units always reads back.
constexpr double kMostRelative = double(kMostMarkCoordinate);

// Whole numbers as whole numbers ("9000000", not "9e+06"); others the shortest text that reads
// back as the same double.
std::string number(double value) {
    // Whole values below 1e15 go through long long, which holds them exactly, so 9000000.0 is
    // written "9000000". Larger or fractional values fall through to to_chars.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    // std::to_chars with no format or precision gives the shortest text that reads back as the
    // same double, so 0.25 becomes "0.25". 64 bytes are more than any double needs.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// True only for a relative recipe's argument that scales with the picture. Such a value is a
// fraction of a side, not a whole pixel count, so readStep checks it against kMostRelative rather
// than the argument's minimum..maximum.
bool keptRelative(RecipeUnits units, const Effect& effect, std::size_t argument, int version) {
    return units == RecipeUnits::Relative &&
           recipeScale(effect, argument, version) != ArgumentScale::None;
}

// The version a recipe is written as: this program's, unless the recipe is relative and holds
// steps read from an older version whose numbers scale otherwise; those keep their version.
int writtenVersion(const Recipe& recipe) {
    // The scaling differs between versions only in relative units, so a pixel recipe is always
    // written as the current version.
    if (recipe.units != RecipeUnits::Relative) return kRecipeVersion;
    // Tries versions from newest down and keeps the first under which every effect argument scales
    // as it did in the version its step was read from. For example, a relative wave read from
    // version 1 scales differently under version 2, so that version fails and version 1 is tried
    // next.
    for (int version = kRecipeVersion; version >= 1; --version) {
        const bool fits =
            std::all_of(recipe.steps.begin(), recipe.steps.end(), [&](const RecipeStep& step) {
                // Marks carry no version-dependent scaling, so they fit any version.
                if (!step.effect) return true;
                for (std::size_t a = 0; a < step.effect->arguments.size(); ++a)
                    if (recipeScale(*step.effect, a, version) !=
                        recipeScale(*step.effect, a, step.version))
                        return false;
                return true;
            });
        if (fits) return version;
    }
    // Reached only when no version fits every step, for example when waves read from version 1 and
    // version 2 sit in one relative recipe.
    throw RecipeError(
        "the recipe mixes waves of recipe versions 1 and 2 in relative units; it cannot be "
        "written as one version");
}

// Wraps text in quotes without escaping. It is used only to name a key or value in an error
// message.
std::string quoted(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

// A JSON string: quotes, backslashes and control characters escaped, UTF-8 as it is.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Lowercase "#rrggbb". Eight bytes hold the '#', six hex digits and the terminator, and readMark
// reads back exactly this seven-character form.
std::string colourText(Colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
    return text;
}

// A number of a mark: whole and within +-most in pixels, finite and within kMostRelative
// sides in relative units.
double markNumber(const QJsonValue& value, RecipeUnits units, long long least, long long most,
                  const std::string& what) {
    // In relative units a fraction is allowed and least..most are not applied, only the
    // kMostRelative bound. In pixels a width of 2.5 is refused as not whole, and 2000 as out of
    // range 1..1000.
    if (!value.isDouble()) throw RecipeError(what + " must be a number");
    const double v = value.toDouble();
    if (!std::isfinite(v)) throw RecipeError(what + " is not a finite number");
    if (units == RecipeUnits::Relative) {
        if (std::fabs(v) > kMostRelative)
            throw RecipeError(what + " " + number(v) + " is out of range for a relative value");
        return v;
    }
    if (v != std::floor(v)) throw RecipeError(what + " " + number(v) + " is not a whole number");
    if (v < double(least) || v > double(most))
        throw RecipeError(what + " " + number(v) + " is out of range " + std::to_string(least) +
                          ".." + std::to_string(most));
    return v;
}

RecipeStep readMark(const QJsonObject& object, RecipeUnits units, const std::string& where) {
    RecipeStep step;
    RecipeMark& mark = step.mark;
    // readStep calls this only when "mark" is present. A "mark" that is not a string reads as
    // empty text and is refused as an unknown mark.
    const QString kind = object.value(QStringLiteral("mark")).toString();
    if (kind == QStringLiteral("pen"))
        mark.kind = RecipeMark::Kind::Pen;
    else if (kind == QStringLiteral("text"))
        mark.kind = RecipeMark::Kind::Text;
    else if (kind != QStringLiteral("line"))
        throw RecipeError(where + ": unknown mark " + quoted(kind));
    const std::string at = where + " (" + kind.toStdString() + ")";
    // A line keeps its thickness under "width" and a pen its disc radius under "radius". Both go
    // into mark.width, and a text has neither key.
    const QString widthKey =
        mark.kind == RecipeMark::Kind::Line ? QStringLiteral("width") : QStringLiteral("radius");
    const bool text = mark.kind == RecipeMark::Kind::Text;
    // Every key is checked against this kind's set before any value is read, so a text mark
    // carrying "width", or a line carrying "font", is refused.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        const bool known = key == QStringLiteral("mark") || key == QStringLiteral("colour") ||
                           key == QStringLiteral("points") ||
                           (text ? key == QStringLiteral("font") || key == QStringLiteral("text") ||
                                       key == QStringLiteral("size")
                                 : key == widthKey);
        if (!known) throw RecipeError(at + ": unknown field " + quoted(key));
    }
    const QString colour = object.value(QStringLiteral("colour")).toString();
    // The colour must be exactly '#' and six characters that toUInt reads as base 16. The result
    // is then split into bytes, so "#ff8000" gives red 255, green 128 and blue 0.
    bool ok = colour.size() == 7 && colour.startsWith(QLatin1Char('#'));
    const unsigned value = ok ? colour.mid(1).toUInt(&ok, 16) : 0;
    if (!ok) throw RecipeError(at + ": \"colour\" must be \"#rrggbb\"");
    mark.colour = rgb(int(value >> 16), int((value >> 8) & 0xFF), int(value & 0xFF));
    // Messages thrown inside this block carry no place; the catch below prefixes them with `at`,
    // which holds the operation and the mark kind.
    try {
        if (text) {
            const QJsonValue words = object.value(QStringLiteral("text"));
            const QJsonValue font = object.value(QStringLiteral("font"));
            // The length is counted in QString's UTF-16 units, not in the UTF-8 bytes that
            // mark.text stores.
            if (!words.isString() || words.toString().size() > kMostTextLength)
                throw RecipeError("\"text\" must be a text of at most " +
                                  std::to_string(kMostTextLength) + " characters");
            if (!font.isString() || font.toString().size() > 1000)
                throw RecipeError("\"font\" must be a font's description");
            mark.text = words.toString().toStdString();
            mark.font = font.toString().toStdString();
            const QJsonArray size = object.value(QStringLiteral("size")).toArray();
            if (size.size() != 2 || !size.at(0).isDouble() || !size.at(1).isDouble())
                throw RecipeError("\"size\" must be [width, height]");
            const double w = size.at(0).toDouble();
            const double h = size.at(1).toDouble();
            // The label stays in pixels in both unit systems. It must be whole and non-negative,
            // with an area of at most kMostLabelPixels: 4096 x 4096 passes, while 4097 x 4096 is
            // refused.
            if (w != std::floor(w) || h != std::floor(h) || w < 0 || h < 0 ||
                w * h > double(kMostLabelPixels))
                throw RecipeError("the label's size " + number(w) + " x " + number(h) +
                                  " is out of range (whole, at most " +
                                  std::to_string(kMostLabelPixels) + " pixels)");
            mark.labelWidth = int(w);
            mark.labelHeight = int(h);
        } else {
            // In pixels a line's width or a pen's radius must be 1..kMostMarkWidth; in relative
            // units only the kMostRelative bound applies.
            mark.width = markNumber(object.value(widthKey), units, 1, kMostMarkWidth,
                                    widthKey.toStdString());
        }
        const QJsonValue points = object.value(QStringLiteral("points"));
        if (!points.isArray()) throw RecipeError("\"points\" must be a list of [x, y]");
        const QJsonArray list = points.toArray();
        // needed is 2 for a line and 1 for a text, each an exact count. For a pen it is 0, which
        // means any number of points as long as there is at least one.
        const qsizetype needed = mark.kind == RecipeMark::Kind::Line   ? 2
                                 : mark.kind == RecipeMark::Kind::Text ? 1
                                                                       : 0;
        if (needed ? list.size() != needed : list.isEmpty())
            throw RecipeError(needed == 2   ? "a line has two points"
                              : needed == 1 ? "a text has one point, its top left"
                                            : "a pen stroke has no points");
        for (qsizetype i = 0; i < list.size(); ++i) {
            // toArray gives an empty array for a value that is no array, so the isArray check
            // below is what refuses a point given as a number or text.
            const QJsonArray point = list.at(i).toArray();
            const std::string name = "point " + std::to_string(i + 1);
            if (!list.at(i).isArray() || point.size() != 2)
                throw RecipeError(name + " must be [x, y]");
            // Points may lie off the picture, up to kMostMarkCoordinate pixels in either
            // direction, and are kept in the order the file lists them.
            mark.points.emplace_back(markNumber(point.at(0), units, -kMostMarkCoordinate,
                                                kMostMarkCoordinate, name + " x"),
                                     markNumber(point.at(1), units, -kMostMarkCoordinate,
                                                kMostMarkCoordinate, name + " y"));
        }
    } catch (const RecipeError& e) {
        throw RecipeError(at + ": " + e.what());
    }
    return step;
}

// Checks one operation object and gives its step; messages start with `where`.
RecipeStep readStep(const QJsonValue& value, RecipeUnits units, int version,
                    const std::string& where) {
    // An object with "mark" and no "effect" is read as a mark. One with both takes the effect
    // path, where "mark" is then refused as an unknown field.
    if (!value.isObject()) throw RecipeError(where + ": not an object");
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("mark")) && !object.contains(QStringLiteral("effect")))
        return readMark(object, units, where);
    const QJsonValue name = object.value(QStringLiteral("effect"));
    if (!name.isString()) throw RecipeError(where + ": no \"effect\" name");
    const Effect* effect = findEffect(name.toString().toStdString());
    // The face caricature is kept as the effects it made, so that a recipe replays without
    // finding faces.
    if (!effect) throw RecipeError(where + ": unknown effect " + quoted(name.toString()));
    // Table entries with no run function cannot be replayed from numbers alone, so they are
    // refused by name.
    if (!effect->run)
        throw RecipeError(where + ": " + quoted(name.toString()) +
                          " is not kept in recipes (they keep the effects it made)");
    const std::string at = where + " (" + effect->name + ")";
    // Unknown keys are refused here, and every argument is required below. A step must therefore
    // name exactly the effect's arguments, in any order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QStringLiteral("effect")) continue;
        const bool known =
            std::any_of(effect->arguments.begin(), effect->arguments.end(),
                        [&](const EffectArgument& a) { return it.key() == QLatin1String(a.name); });
        if (!known) throw RecipeError(at + ": unknown field " + quoted(it.key()));
    }
    // The step keeps the file's version so that recipeScale can later tell how its relative
    // numbers scale, and so that writtenVersion can write it back the same way.
    RecipeStep step{effect, {}, {}, version};
    for (std::size_t a = 0; a < effect->arguments.size(); ++a) {
        const EffectArgument& argument = effect->arguments[a];
        const QJsonValue field = object.value(QLatin1String(argument.name));
        if (field.isUndefined()) throw RecipeError(at + ": no \"" + argument.name + "\"");
        if (!field.isDouble())
            throw RecipeError(at + ": \"" + argument.name + "\" must be a number");
        const double v = field.toDouble();
        if (!std::isfinite(v))
            throw RecipeError(at + ": " + argument.name + " is not a finite number");
        // A relative value is checked here only for size. Its pixel range depends on the picture,
        // so pixelArguments checks it when the width and height are known.
        if (keptRelative(units, *effect, a, version)) {
            if (std::fabs(v) > kMostRelative)
                throw RecipeError(at + ": " + argument.name + " " + number(v) +
                                  " is out of range for a relative value");
        } else {
            // A pixel value must be whole and within the argument's table range; for example,
            // radius 90000 against a range of 1..30000 is refused.
            if (v != std::floor(v))
                throw RecipeError(at + ": " + argument.name + " " + number(v) +
                                  " is not a whole number");
            if (v < argument.minimum || v > argument.maximum)
                throw RecipeError(at + ": " + argument.name + " " + number(v) +
                                  " is out of range " + std::to_string(argument.minimum) + ".." +
                                  std::to_string(argument.maximum));
        }
        step.values.push_back(v);
    }
    return step;
}

}  // namespace

std::string recipeText(const Recipe& recipe) {
    // writtenVersion runs before any text is built, so a recipe that cannot be written throws
    // before any output.
    std::string text = std::string("{\n  \"format\": \"") + kFormat +
                       "\",\n  \"version\": " + std::to_string(writtenVersion(recipe)) +
                       ",\n  \"units\": \"" +
                       (recipe.units == RecipeUnits::Relative ? "relative" : "pixels") +
                       "\",\n  \"operations\": [";
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const RecipeStep& step = recipe.steps[i];
        // Each operation goes on its own line, and every operation after the first is preceded by
        // a comma.
        text += (i == 0 ? "\n    " : ",\n    ");
        if (!step.effect) {
            const RecipeMark& mark = step.mark;
            // stepName gives "line", "pen" or "text", the same words readMark accepts.
            text += std::string("{\"mark\": \"") + stepName(step) + "\", \"colour\": \"" +
                    colourText(mark.colour) + "\", ";
            if (mark.kind == RecipeMark::Kind::Text)
                text += "\"font\": " + jsonString(mark.font) +
                        ", \"text\": " + jsonString(mark.text) + ", \"size\": [" +
                        std::to_string(mark.labelWidth) + ", " + std::to_string(mark.labelHeight) +
                        "]";
            else
                text += std::string("\"") +
                        (mark.kind == RecipeMark::Kind::Line ? "width" : "radius") +
                        "\": " + number(mark.width);
            text += ", \"points\": [";
            for (std::size_t p = 0; p < step.mark.points.size(); ++p)
                text += (p == 0 ? "[" : ", [") + number(step.mark.points[p].first) + ", " +
                        number(step.mark.points[p].second) + "]";
            text += "]}";
            continue;
        }
        text += std::string("{\"effect\": \"") + step.effect->name + "\"";
        // Values are written in the table's argument order under their argument names, so readStep
        // finds each one by name.
        for (std::size_t a = 0; a < step.values.size(); ++a)
            text += std::string(", \"") + step.effect->arguments[a].name +
                    "\": " + number(step.values[a]);
        text += "}";
    }
    // An empty recipe is written with "operations": [] on one line.
    text += recipe.steps.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

Recipe parseRecipe(std::string_view text, std::string_view place) {
    const std::string at(place);
    // The same cap as readRecipeFile, so text handed in directly is bounded before Qt parses it.
    if (text.size() > kMostRecipeBytes)
        throw RecipeError(at + ": larger than " + std::to_string(kMostRecipeBytes) +
                          " bytes, not a recipe");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw RecipeError(at + ": not readable as JSON at byte " + std::to_string(error.offset) +
                          ": " + error.errorString().toStdString());
    if (!document.isObject()) throw RecipeError(at + ": not a recipe (no JSON object)");
    const QJsonObject top = document.object();
    if (top.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        throw RecipeError(at + ": not a recipe (its \"format\" is not \"" + kFormat + "\")");
    const QJsonValue versionField = top.value(QStringLiteral("version"));
    // A missing or non-numeric version becomes 0 and is refused, as is a fraction such as 1.5.
    // Only 1 or 2 get past this check, so the later cast to int is exact.
    const double version = versionField.isDouble() ? versionField.toDouble() : 0;
    if (version != 1 && version != kRecipeVersion)
        throw RecipeError(at + ": recipe version " +
                          (versionField.isDouble() ? number(version) : "(none)") +
                          " is not supported; this program reads versions 1 and " +
                          std::to_string(kRecipeVersion));
    Recipe recipe;
    // A missing or non-string "units" reads as empty text and is refused, so the units must be
    // stated.
    const QString units = top.value(QStringLiteral("units")).toString();
    if (units == QStringLiteral("relative"))
        recipe.units = RecipeUnits::Relative;
    else if (units != QStringLiteral("pixels"))
        throw RecipeError(at + ": \"units\" must be \"pixels\" or \"relative\"");
    // Unknown top-level keys are refused, even when the rest of the recipe is valid.
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString& key = it.key();
        if (key != QStringLiteral("format") && key != QStringLiteral("version") &&
            key != QStringLiteral("units") && key != QStringLiteral("operations"))
            throw RecipeError(at + ": unknown field " + quoted(key));
    }
    const QJsonValue operations = top.value(QStringLiteral("operations"));
    if (!operations.isArray()) throw RecipeError(at + ": \"operations\" must be a list");
    const QJsonArray list = operations.toArray();
    // Operations are numbered from 1 in messages, as in "recipe.json: operation 3: ...".
    for (qsizetype i = 0; i < list.size(); ++i)
        recipe.steps.push_back(readStep(list.at(i), recipe.units, static_cast<int>(version),
                                        at + ": operation " + std::to_string(i + 1)));
    return recipe;
}

Recipe readRecipeFile(const std::string& path) {
    // stat refuses a missing file, a directory or device, and an oversized file before anything is
    // opened or read.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw RecipeError(path + ": the file does not exist");
    if (!S_ISREG(info.st_mode)) throw RecipeError(path + ": not a file");
    if (static_cast<std::uintmax_t>(info.st_size) > kMostRecipeBytes)
        throw RecipeError(path + ": larger than " + std::to_string(kMostRecipeBytes) +
                          " bytes, not a recipe");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RecipeError(path + ": cannot be read");
    // Read one byte past the cap, in case the file grew since.
    std::string text(kMostRecipeBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) throw RecipeError(path + ": cannot be read");
    // Reaching end of file early sets failbit, not badbit, so a short read is normal; gcount gives
    // the bytes actually read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseRecipe(text, path);
}

void writeRecipeFile(const std::string& path, const Recipe& recipe) {
    std::string text;
    try {
        // The text is built before the file is touched, so a recipe that cannot be written leaves
        // an existing file as it was. Its message gains the path as well.
        text = recipeText(recipe);
    } catch (const RecipeError& e) {
        throw RecipeError(path + ": " + e.what());
    }
    // A short fwrite throws inside the callback, which writeFileSafely receives, so that no
    // partial file replaces the old one.
    files::writeFileSafely(path, [&](std::FILE* file) {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
            throw RecipeError(path + ": cannot be written");
    });
}

}  // namespace pindle

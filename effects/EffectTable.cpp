/*
 * Builds the named table of effects that pindle-batch, recipes and the session look up, and runs
 * them on a picture. Each entry carries its arguments (range, default, how they follow the
 * picture's size) and a run function with one fixed signature, which adapts a warp pass or a
 * whole-picture filter into an EffectResult. Deforms and the smear return the box they change; the
 * sketch, threshold and zooms return a replacement picture. Callers find an effect by name, check
 * the numbers with argumentProblem, then applyEffect runs the pass and commits it. The face entry
 * has no run function and cannot go through applyEffect.
 */
#include "effects/EffectTable.h"

#include <stdexcept>

#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "filters/Zoom.h"
#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Smear.h"
#include "warp/Twirl.h"
#include "warp/Vertical.h"
#include "warp/Wave.h"

namespace pindle {

namespace {

// Any pixel of any picture the program can hold, and a little beyond.
constexpr int kCoordinate = 1 << 28;
// Radii and depths: their squares stay within the passes' 32-bit integers.
constexpr int kLength = 30000;

using Deform = WarpDestination (*)(const Picture&, int, int, int, int, ProgressSink&);

// The four numbers are taken in table order: centre column, centre row, radius, depth. This holds
// only while deformArguments and twirlArguments list them in that order. The result always reports
// applied.
template <Deform deform>
EffectResult deformEffect(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    return {deform(picture, a[0], a[1], a[2], a[3], progress), std::nullopt, true};
}

// Five numbers in table order: press column and row, release column and row, radius. The pass's
// own caseApplied is passed through, so a smear that finds nothing to do reports not applied.
EffectResult smear(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    SmearResult result = tumopic(picture, a[0], a[1], a[2], a[3], a[4], progress);
    return {std::move(result.destination), std::nullopt, result.caseApplied};
}

// When the wave pass gives no destination, an empty box is returned with applied false, so the
// window leaves its progress bar alone.
EffectResult wave(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    std::optional<WarpDestination> destination = WaveWrap(picture, a[0], a[1], a[2], progress);
    if (!destination) return {WarpDestination(), std::nullopt, false};
    return {std::move(*destination), std::nullopt, true};
}

// Takes no numbers; the whole picture is replaced by the Sobel sketch, and the empty box is never
// committed.
EffectResult sketch(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), picsobel(picture), true};
}

// The threshold takes the picture as its sketch source, as the sketch page does with the
// sketch it made.
EffectResult threshold(const Picture& picture, std::span<const int> a, ProgressSink&) {
    // a[0] is the grey level T, already kept within 0..255 by the table's range.
    return {WarpDestination(), twovalue(SketchSource(picture), a[0]), true};
}

// Both axes get the same factor, so the picture keeps its aspect ratio.
EffectResult zoomOut(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), zoompic(picture, kZoomOutFactor, kZoomOutFactor), true};
}

EffectResult zoomIn(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), zoompic(picture, kZoomInFactor, kZoomInFactor), true};
}

// The centre of a deform: the press point in the window.
EffectArgument centreX(const char* symbol) {
    // The range reaches well past any picture, so a press outside the picture is still a valid
    // centre. The default is 0, and the column scale makes a recipe keep it relative to the width.
    return {.name = "cx",
            .symbol = symbol,
            .minimum = -kCoordinate,
            .maximum = kCoordinate,
            .scale = ArgumentScale::Column};
}
// Same as centreX, but kept relative to the height.
EffectArgument centreY(const char* symbol) {
    return {.name = "cy",
            .symbol = symbol,
            .minimum = -kCoordinate,
            .maximum = kCoordinate,
            .scale = ArgumentScale::Row};
}
// The minimum of 1 rules out an empty disc. kLength caps the radius so its square fits the passes'
// 32-bit integers.
EffectArgument radius(int start) {
    return {.name = "radius",
            .symbol = "R",
            .minimum = 1,
            .maximum = kLength,
            .defaultValue = start,
            .scale = ArgumentScale::Length};
}
// Unlike the radius, a depth of 0 is allowed.
EffectArgument depth(const char* name, const char* symbol, int start) {
    return {.name = name,
            .symbol = symbol,
            .minimum = 0,
            .maximum = kLength,
            .defaultValue = start,
            .scale = ArgumentScale::Length};
}

// The deform page's start values: radius 100, depth 30.
std::vector<EffectArgument> deformArguments(const char* x, const char* y, const char* depthName,
                                            const char* depthSymbol) {
    // The order here is the order deformEffect reads a[0..3] in; reordering would feed a radius in
    // as a depth.
    return {centreX(x), centreY(y), radius(100), depth(depthName, depthSymbol, 30)};
}

// The twirl page's start values: radius 100, depth 10.
std::vector<EffectArgument> twirlArguments() {
    // Same layout as deformArguments, so deformEffect reads the twirls the same way.
    return {centreX("CX"), centreY("CY"), radius(100), depth("depth", "H", 10)};
}

// The wave's numbers; the button's values are the defaults.
EffectArgument waveArgument(const char* name, const char* symbol, int button,
                            ArgumentScale scale) {
    // Negative values are allowed, unlike the deform lengths.
    return {.name = name,
            .symbol = symbol,
            .minimum = -kLength,
            .maximum = kLength,
            .defaultValue = button,
            .scale = scale};
}

// A face slider: -100 to 100, 0 leaves that part of the face as it is.
EffectArgument faceSlider(const char* name) {
    // The scale stays None and the default stays 0, so an omitted keyed slider leaves its part of
    // the face as it is.
    return {.name = name, .symbol = "N", .minimum = -100, .maximum = 100};
}

// The order of the entries is the --help order. findEffect returns the first entry of a name, so
// names must stay distinct.
std::vector<Effect> buildTable() {
    return {
        {.name = "bulge",
         .summary = "spherical bulge around (CX,CY), radius R, height H",
         .arguments = deformArguments("CX", "CY", "height", "H"),
         .run = deformEffect<Sphericalpengzhang>},
        {.name = "pinch",
         .summary = "spherical pinch around (CX,CY), radius R, depth H",
         .arguments = deformArguments("CX", "CY", "depth", "H"),
         .run = deformEffect<Sphericalshousuo>},
        {.name = "twirlright",
         .summary = "clockwise twirl around (CX,CY), radius R, depth H",
         .arguments = twirlArguments(),
         .run = deformEffect<Sphericalyouxuan>},
        {.name = "twirlleft",
         .summary = "counter-clockwise twirl around (CX,CY), radius R, depth H",
         .arguments = twirlArguments(),
         .run = deformEffect<Sphericalzuoxuan>},
        {.name = "vexpand",
         .summary = "vertical expand around (A,B), radius R, depth D",
         .arguments = deformArguments("A", "B", "depth", "D"),
         .run = deformEffect<Verticalpengzhang>},
        {.name = "vshrink",
         .summary = "vertical shrink around (A,B), radius R, depth D",
         .arguments = deformArguments("A", "B", "depth", "D"),
         .run = deformEffect<Verticalshousuo>},
        {.name = "hexpand",
         .summary = "horizontal expand around (A,B), radius R, depth D",
         .arguments = deformArguments("A", "B", "depth", "D"),
         .run = deformEffect<Horizontalpengzhang>},
        {.name = "hshrink",
         .summary = "horizontal shrink around (A,B), radius R, depth D",
         .arguments = deformArguments("A", "B", "depth", "D"),
         .run = deformEffect<Horizontalshousuo>},
        {.name = "smear",
         .summary = "smear from (CX,CY) to (QX,QY), radius R",
         .arguments = {centreX("CX"),
                       centreY("CY"),
                       {.name = "qx",
                        .symbol = "QX",
                        .minimum = -kCoordinate,
                        .maximum = kCoordinate,
                        .scale = ArgumentScale::Column},
                       {.name = "qy",
                        .symbol = "QY",
                        .minimum = -kCoordinate,
                        .maximum = kCoordinate,
                        .scale = ArgumentScale::Row},
                       radius(100)},
         .run = smear},
        // The wave's period across is 2 pi xscale columns, down 2 pi yscale rows, and its
        // shifts are amplitude pixels both ways: in relative units they follow the width, the
        // height and the shorter side.
        {.name = "wave",
         .summary = "wave over the whole picture (the button: 2,6,2)",
         .arguments = {waveArgument("xscale", "XSCALE", 2, ArgumentScale::Column),
                       waveArgument("yscale", "YSCALE", 6, ArgumentScale::Row),
                       waveArgument("amplitude", "AMPLITUDE", 2, ArgumentScale::Length)},
         .run = wave},
        {.name = "sketch",
         .summary = "the picture becomes its sketch source (inverted one-sided Sobel edges)",
         .arguments = {},
         .run = sketch},
        {.name = "threshold",
         .summary = "black and white: white where the grey exceeds T (the picture taken as the "
                    "sketch source)",
         .arguments = {{.name = "threshold",
                        .symbol = "T",
                        .minimum = 0,
                        .maximum = 255,
                        .defaultValue = 150}},
         .run = threshold},
        {.name = "zoomout",
         .summary = "the picture resampled to 0.8 times its size (the zoom-out button)",
         .arguments = {},
         .run = zoomOut},
        {.name = "zoomin",
         .summary = "the picture resampled to 1.25 times its size (the zoom-in button)",
         .arguments = {},
         .run = zoomIn},
        // The face page's sliders on every face found: bulges, pinches, expands and shrinks at
        // places derived from each face, recorded as those effects.
        {.name = "face",
         .summary = "the face caricature on every face found (no face: unchanged)",
         .arguments = {faceSlider("eyes"), faceSlider("nose"), faceSlider("mouth"),
                       faceSlider("chin"), faceSlider("width"), faceSlider("forehead")},
         .keyedArguments = true,
         .extraKeys = "preset=big-eyes|big-nose|small-face|caricature starts from a preset"},
    };
}

}  // namespace

// A replacement wins over the box. Whole-picture effects leave the box default-constructed, and
// deform effects leave the replacement empty.
void EffectResult::commitInto(Picture& picture) const {
    if (replacement)
        picture = *replacement;
    else
        box.commitInto(picture);
}

// Built on the first call and kept for the program's life. Static local initialisation is
// thread-safe in C++11, so concurrent first calls build it once.
const std::vector<Effect>& effects() {
    static const std::vector<Effect> table = buildTable();
    return table;
}

// A linear search in table order that returns the first match. An unknown name gives nullptr.
const Effect* findEffect(std::string_view name) {
    for (const Effect& effect : effects())
        if (name == effect.name) return &effect;
    return nullptr;
}

// The count is checked before any range, and the first out-of-range number is the one reported.
// For example, three numbers for bulge give "needs 4 numbers", and bulge with radius 0 gives
// "radius 0 is out of range 1..30000".
std::optional<std::string> argumentProblem(const Effect& effect, std::span<const int> arguments) {
    if (arguments.size() != effect.arguments.size())
        return "needs " + std::to_string(effect.arguments.size()) + " numbers";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const EffectArgument& a = effect.arguments[i];
        if (arguments[i] < a.minimum || arguments[i] > a.maximum)
            return std::string(a.name) + " " + std::to_string(arguments[i]) + " is out of range " +
                   std::to_string(a.minimum) + ".." + std::to_string(a.maximum);
    }
    return std::nullopt;
}

// Only the count is checked here; ranges are left to argumentProblem. The run only reads the
// picture and the commit comes after it, so an exception from the run leaves the picture as it
// was.
void applyEffect(const Effect& effect, Picture& picture, std::span<const int> arguments,
                 ProgressSink& progress) {
    if (arguments.size() != effect.arguments.size())
        throw std::logic_error(std::string(effect.name) + ": wrong number of arguments");
    // The face entry has no run function; the session expands it into other effects instead.
    if (!effect.run) throw std::logic_error(std::string(effect.name) + " needs the faces");
    effect.run(picture, arguments, progress).commitInto(picture);
}

}  // namespace pindle

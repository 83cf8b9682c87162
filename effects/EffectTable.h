#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

// How an argument follows the picture's size when a recipe keeps it relative to the picture.
enum class ArgumentScale {
    None,    // kept as it is (a threshold, a face slider)
    Column,  // a column: relative to the width
    Row,     // a row: relative to the height
    Length,  // a radius or depth in pixels: relative to the shorter side
};

struct EffectArgument {
    const char* name;    // in recipes and messages: "radius"
    const char* symbol;  // in pindle-batch's usage: "R"
    int minimum;
    int maximum;
    int defaultValue = 0;
    ArgumentScale scale = ArgumentScale::None;
};

// What one application gives: the box the picture takes, or a whole new picture.
struct EffectResult {
    WarpDestination box;
    std::optional<Picture> replacement;
    // False when the effect found nothing to do (a smear whose release point is its press
    // point, a wave with a scale of 0): the window then leaves its progress bar alone.
    bool applied = true;

    void commitInto(Picture& picture) const;
};

// An effect runs over the picture (which it only reads) with exactly as many numbers as its
// arguments, in their order, and steps `progress` as its pass goes.
using EffectFunction = EffectResult (*)(const Picture& picture, std::span<const int> arguments,
                                        ProgressSink& progress);

struct Effect {
    const char* name;     // as pindle-batch and recipes spell it
    const char* summary;  // one line for --help
    std::vector<EffectArgument> arguments;
    // nullptr for an effect that needs the faces of the picture: the session finds them and
    // applies the effects they expand to (`face`).
    EffectFunction run = nullptr;
    // The arguments are written KEY=N on the command line, any subset, the rest at their
    // defaults; otherwise all of them, in order.
    bool keyedArguments = false;
    // What else the command line takes among the keys ("preset=NAME starts from a preset").
    const char* extraKeys = nullptr;
};

// Every effect, in --help order.
const std::vector<Effect>& effects();
// The effect of that name, or nullptr.
const Effect* findEffect(std::string_view name);
// Why these numbers cannot be the effect's arguments ("radius 9000 is out of range 1..30000",
// "needs 4 numbers"), or nothing when they can.
std::optional<std::string> argumentProblem(const Effect& effect, std::span<const int> arguments);
// Runs the effect and commits its result into the picture. The arguments must fit (see
// argumentProblem) and the effect must have a function; throws the effect's own errors, and
// then the picture is unchanged.
void applyEffect(const Effect& effect, Picture& picture, std::span<const int> arguments,
                 ProgressSink& progress);

}  // namespace pindle

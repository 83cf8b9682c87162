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
    None,    // kept as it is (a depth in steps, a threshold, the wave's numbers)
    Column,  // a column: relative to the width
    Row,     // a row: relative to the height
    Length,  // a radius or depth in pixels: relative to the shorter side
};

// Where the window takes an argument from. The sliders are the tool panel's track bars.
enum class PanelInput {
    None,  // the window does not apply this effect from the picture
    PressX,
    PressY,
    ReleaseX,
    ReleaseY,
    TrackBar1,
    TrackBar2,
    TrackBar3,
    TrackBar4,
    TrackBar5,
    WaveButton,  // Button1 applies the wave with fixed numbers: the argument's default
    ZoomButton,  // SpeedButton8 and SpeedButton9 on the main window's tool bar
};

// The tool setting a window application writes the argument into before it runs.
enum class PanelSetting { None, warpradius, warpdepth };

struct EffectArgument {
    const char* name;    // in recipes and messages: "radius"
    const char* symbol;  // in pindle-batch's usage: "R"
    int minimum;
    int maximum;
    int defaultValue;
    ArgumentScale scale;
    PanelInput input;
    PanelSetting setting;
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
    EffectFunction run;
    // The deform-page selection under which a click on the picture applies it (the window's
    // effectfamily and effecttype); 0 and 0 for effects applied otherwise.
    int effectfamily = 0;
    int effecttype = 0;
    // The bulge sets the progress bar back before the picture takes its result, every other
    // click effect after.
    bool resetsProgressBeforeCommit = false;
};

// Every effect, in --help order.
const std::vector<Effect>& effects();
// The effect of that name, or nullptr.
const Effect* findEffect(std::string_view name);
// The effect a click applies under this deform-page selection, or nullptr.
const Effect* findClickEffect(int effectfamily, int effecttype);
// Why these numbers cannot be the effect's arguments ("radius 9000 is out of range 1..30000",
// "needs 4 numbers"), or nothing when they can.
std::optional<std::string> argumentProblem(const Effect& effect, std::span<const int> arguments);
// Runs the effect and commits its result into the picture. The arguments must fit (see
// argumentProblem); throws the effect's own errors, and then the picture is unchanged.
void applyEffect(const Effect& effect, Picture& picture, std::span<const int> arguments,
                 ProgressSink& progress);

}  // namespace pindle

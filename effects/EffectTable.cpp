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

template <Deform deform>
EffectResult deformEffect(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    return {deform(picture, a[0], a[1], a[2], a[3], progress), std::nullopt, true};
}

EffectResult smear(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    SmearResult result = tumopic(picture, a[0], a[1], a[2], a[3], a[4], progress);
    return {std::move(result.destination), std::nullopt, result.caseApplied};
}

EffectResult wave(const Picture& picture, std::span<const int> a, ProgressSink& progress) {
    std::optional<WarpDestination> destination = WaveWrap(picture, a[0], a[1], a[2], progress);
    if (!destination) return {WarpDestination(), std::nullopt, false};
    return {std::move(*destination), std::nullopt, true};
}

EffectResult sketch(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), picsobel(picture), true};
}

// The threshold takes the picture as its sketch source, as the sketch page does with the
// sketch it made.
EffectResult threshold(const Picture& picture, std::span<const int> a, ProgressSink&) {
    return {WarpDestination(), twovalue(SketchSource(picture), a[0]), true};
}

EffectResult zoomOut(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), zoompic(picture, kZoomOutFactor, kZoomOutFactor), true};
}

EffectResult zoomIn(const Picture& picture, std::span<const int>, ProgressSink&) {
    return {WarpDestination(), zoompic(picture, kZoomInFactor, kZoomInFactor), true};
}

// The centre of a click effect: the press point.
EffectArgument centreX(const char* symbol) {
    return {"cx",
            symbol,
            -kCoordinate,
            kCoordinate,
            0,
            ArgumentScale::Column,
            PanelInput::PressX,
            PanelSetting::None};
}
EffectArgument centreY(const char* symbol) {
    return {"cy",
            symbol,
            -kCoordinate,
            kCoordinate,
            0,
            ArgumentScale::Row,
            PanelInput::PressY,
            PanelSetting::None};
}
EffectArgument radius(const char* symbol, PanelInput slider, int start) {
    return {"radius", symbol,
            1,        kLength,
            start,    ArgumentScale::Length,
            slider,   PanelSetting::warpradius};
}
EffectArgument depth(const char* name, const char* symbol, PanelInput slider, int start) {
    return {
        name, symbol, 0, kLength, start, ArgumentScale::Length, slider, PanelSetting::warpdepth};
}

// The deform page's sliders: radius TrackBar1 (start 100), depth TrackBar2 (start 30).
std::vector<EffectArgument> deformArguments(const char* x, const char* y, const char* depthName,
                                            const char* depthSymbol) {
    return {centreX(x), centreY(y), radius("R", PanelInput::TrackBar1, 100),
            depth(depthName, depthSymbol, PanelInput::TrackBar2, 30)};
}

// The twirl page's sliders: radius TrackBar3 (start 100), depth TrackBar4 (start 10).
std::vector<EffectArgument> twirlArguments() {
    return {centreX("CX"), centreY("CY"), radius("R", PanelInput::TrackBar3, 100),
            depth("depth", "H", PanelInput::TrackBar4, 10)};
}

EffectArgument waveArgument(const char* name, const char* symbol, int button, ArgumentScale scale) {
    return {
        name, symbol, -kLength, kLength, button, scale, PanelInput::WaveButton, PanelSetting::None};
}

std::vector<Effect> buildTable() {
    std::vector<Effect> t;
    t.push_back({"bulge", "spherical bulge around (CX,CY), radius R, height H",
                 deformArguments("CX", "CY", "height", "H"), deformEffect<Sphericalpengzhang>, 1, 1,
                 true});
    t.push_back({"pinch", "spherical pinch around (CX,CY), radius R, depth H",
                 deformArguments("CX", "CY", "depth", "H"), deformEffect<Sphericalshousuo>, 1, 2});
    t.push_back({"twirlright", "clockwise twirl around (CX,CY), radius R, depth H",
                 twirlArguments(), deformEffect<Sphericalyouxuan>, 1, 3});
    t.push_back({"twirlleft", "counter-clockwise twirl around (CX,CY), radius R, depth H",
                 twirlArguments(), deformEffect<Sphericalzuoxuan>, 1, 4});
    t.push_back({"vexpand", "vertical expand around (A,B), radius R, depth D",
                 deformArguments("A", "B", "depth", "D"), deformEffect<Verticalpengzhang>, 2, 1});
    t.push_back({"vshrink", "vertical shrink around (A,B), radius R, depth D",
                 deformArguments("A", "B", "depth", "D"), deformEffect<Verticalshousuo>, 2, 2});
    t.push_back({"hexpand", "horizontal expand around (A,B), radius R, depth D",
                 deformArguments("A", "B", "depth", "D"), deformEffect<Horizontalpengzhang>, 3, 1});
    t.push_back({"hshrink", "horizontal shrink around (A,B), radius R, depth D",
                 deformArguments("A", "B", "depth", "D"), deformEffect<Horizontalshousuo>, 3, 2});
    // The smear runs on the release, from the press point; it reads TrackBar3 and writes
    // no setting.
    t.push_back({"smear",
                 "smear from (CX,CY) to (QX,QY), radius R",
                 {centreX("CX"),
                  centreY("CY"),
                  {"qx", "QX", -kCoordinate, kCoordinate, 0, ArgumentScale::Column,
                   PanelInput::ReleaseX, PanelSetting::None},
                  {"qy", "QY", -kCoordinate, kCoordinate, 0, ArgumentScale::Row,
                   PanelInput::ReleaseY, PanelSetting::None},
                  {"radius", "R", 1, kLength, 100, ArgumentScale::Length, PanelInput::TrackBar3,
                   PanelSetting::None}},
                 smear});
    // The wave's period across is 2 pi xscale columns, down 2 pi yscale rows, and its shifts
    // are amplitude pixels both ways: in relative units they follow the width, the height and
    // the shorter side.
    t.push_back({"wave",
                 "wave over the whole picture (the button: 2,6,2)",
                 {waveArgument("xscale", "XSCALE", 2, ArgumentScale::Column),
                  waveArgument("yscale", "YSCALE", 6, ArgumentScale::Row),
                  waveArgument("amplitude", "AMPLITUDE", 2, ArgumentScale::Length)},
                 wave});
    t.push_back({"sketch",
                 "the picture becomes its sketch source (inverted one-sided Sobel edges)",
                 {},
                 sketch});
    t.push_back({"threshold",
                 "black and white: white where the grey exceeds T (the picture taken as the "
                 "sketch source)",
                 {{"threshold", "T", 0, 255, 150, ArgumentScale::None, PanelInput::TrackBar5,
                   PanelSetting::None}},
                 threshold});
    t.push_back({"zoomout",
                 "the picture resampled to 0.8 times its size (the zoom-out button)",
                 {},
                 zoomOut});
    t.push_back({"zoomin",
                 "the picture resampled to 1.25 times its size (the zoom-in button)",
                 {},
                 zoomIn});
    return t;
}

}  // namespace

void EffectResult::commitInto(Picture& picture) const {
    if (replacement)
        picture = *replacement;
    else
        box.commitInto(picture);
}

const std::vector<Effect>& effects() {
    static const std::vector<Effect> table = buildTable();
    return table;
}

const Effect* findEffect(std::string_view name) {
    for (const Effect& effect : effects())
        if (name == effect.name) return &effect;
    return nullptr;
}

const Effect* findClickEffect(int effectfamily, int effecttype) {
    if (effectfamily == 0) return nullptr;
    for (const Effect& effect : effects())
        if (effect.effectfamily == effectfamily && effect.effecttype == effecttype) return &effect;
    return nullptr;
}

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

void applyEffect(const Effect& effect, Picture& picture, std::span<const int> arguments,
                 ProgressSink& progress) {
    if (arguments.size() != effect.arguments.size())
        throw std::logic_error(std::string(effect.name) + ": wrong number of arguments");
    effect.run(picture, arguments, progress).commitInto(picture);
}

}  // namespace pindle

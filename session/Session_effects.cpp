// The effects as the session applies them: which panel values each reads, which settings it
// writes, and when the progress is reset around the engine's pass and its commit. The
// effects themselves, their arguments and where the window takes them from are in the table
// of effects.
#include <array>
#include <stdexcept>

#include "effects/EffectTable.h"
#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "picture/MemoryReuse.h"
#include "session/Session.h"

namespace pindle {

namespace {

// No effect of the table takes more numbers than this.
constexpr std::size_t kMostArguments = 8;

}  // namespace

void Session::resetProgress() {
    progress_.setPosition(progress_.maximum());
    progress_.setPosition(0);
}

int Session::panelValue(PanelInput input, int pressX, int pressY, int releaseX,
                        int releaseY) const {
    switch (input) {
        case PanelInput::PressX:
            return pressX;
        case PanelInput::PressY:
            return pressY;
        case PanelInput::ReleaseX:
            return releaseX;
        case PanelInput::ReleaseY:
            return releaseY;
        case PanelInput::TrackBar1:
            return trackBar(1);
        case PanelInput::TrackBar2:
            return trackBar(2);
        case PanelInput::TrackBar3:
            return trackBar(3);
        case PanelInput::TrackBar4:
            return trackBar(4);
        case PanelInput::TrackBar5:
            return trackBar(5);
        default:
            throw std::logic_error("an argument the picture's mouse handlers cannot give");
    }
}

void Session::commitResult(const EffectResult& result) {
    if (result.replacement)
        setPicture(*result.replacement);
    else
        commit(result.box);
}

// The deforms of the deform page read TrackBar1 (radius) and TrackBar2 (depth), the twirls
// TrackBar3 and TrackBar4, into warpradius and warpdepth; each application reads them anew.
void Session::applyClickEffect(const Effect& effect, int x, int y) {
    std::array<int, kMostArguments> values{};
    const std::size_t count = effect.arguments.size();
    if (count > values.size()) throw std::logic_error("an effect with too many arguments");
    for (std::size_t i = 0; i < count; ++i) {
        const EffectArgument& argument = effect.arguments[i];
        values[i] = panelValue(argument.input, x, y, x, y);
        if (argument.setting == PanelSetting::warpradius) settings_.warpradius = values[i];
        if (argument.setting == PanelSetting::warpdepth) settings_.warpdepth = values[i];
    }
    const std::span<const int> arguments(values.data(), count);
    const int width = picture_.width();
    const int height = picture_.height();
    const EffectResult result = effect.run(picture_, arguments, progress_);
    recipeRecorder_.applied(effect, arguments, width, height);
    if (effect.resetsProgressBeforeCommit) {
        resetProgress();
        commitResult(result);
    } else {
        commitResult(result);
        resetProgress();
    }
}

// The smear reads only TrackBar3 and writes no setting; the bar goes back to 0 only when
// the release point differs from the press point.
void Session::smear(int x, int y) {
    static const Effect& smear = *findEffect("smear");
    std::array<int, kMostArguments> values{};
    for (std::size_t i = 0; i < smear.arguments.size(); ++i)
        values[i] = panelValue(smear.arguments[i].input, settings_.clickx, settings_.clicky, x, y);
    const std::span<const int> arguments(values.data(), smear.arguments.size());
    const EffectResult result = smear.run(picture_, arguments, progress_);
    recipeRecorder_.applied(smear, arguments, picture_.width(), picture_.height());
    if (result.applied) progress_.setPosition(0);
    commitResult(result);
}

// The wave reads no slider; its bar wraps at the maximum, and it pushes its result between
// the commit and the bar's reset.
void Session::wave(int xscale, int yscale, int amplitude) {
    static const Effect& wave = *findEffect("wave");
    const std::array<int, 3> values{xscale, yscale, amplitude};
    const EffectResult result = wave.run(picture_, values, progress_);
    if (!result.applied) return;
    recipeRecorder_.applied(wave, values, picture_.width(), picture_.height());
    commitResult(result);
    backup();
    resetProgress();
}

// The sketch touches neither the settings nor the bar. A new sketch source replaces the old
// one only once it is complete.
void Session::startSketch() {
    auto source = std::make_unique<SketchSource>(pindle::picsobel(picture_));
    sketchsource_ = std::move(source);
    recipeRecorder_.sketchEntered();
}

void Session::threshold(int threshold) {
    if (!sketchsource_) return;
    setPicture(pindle::twovalue(*sketchsource_, threshold));
    recipeRecorder_.thresholded(threshold, sketchsource_->width(), sketchsource_->height());
    pendingEditChanged();
}

void Session::releaseSketchSource() {
    if (!sketchsource_) return;
    sketchsource_.reset();
    returnFreedMemory();
}

}  // namespace pindle

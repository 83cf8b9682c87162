// The effects as the work area applies them: which sliders each reads, which settings it
// writes, and when the progress bar is reset around the engine's pass and its commit. The
// effects themselves, their arguments and where the window takes them from are in the table
// of effects.
#include <array>
#include <stdexcept>

#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "session/Session.h"
#include "session/ToolSettings.h"
#include "workarea/Work_area_s.h"

namespace pindle {

namespace {

// No effect of the table takes more numbers than this.
constexpr std::size_t kMostArguments = 8;

}  // namespace

Progress& TWork_area::progress() {
    return session_.progress();
}

void TWork_area::resetProgress() {
    progress().setPosition(progress().maximum());
    progress().setPosition(0);
}

int TWork_area::panelValue(PanelInput input, QPoint press, QPoint release) const {
    switch (input) {
        case PanelInput::PressX:
            return press.x();
        case PanelInput::PressY:
            return press.y();
        case PanelInput::ReleaseX:
            return release.x();
        case PanelInput::ReleaseY:
            return release.y();
        case PanelInput::TrackBar1:
            return session_.trackBar(1);
        case PanelInput::TrackBar2:
            return session_.trackBar(2);
        case PanelInput::TrackBar3:
            return session_.trackBar(3);
        case PanelInput::TrackBar4:
            return session_.trackBar(4);
        case PanelInput::TrackBar5:
            return session_.trackBar(5);
        default:
            throw std::logic_error("an argument the picture's mouse handlers cannot give");
    }
}

void TWork_area::commitResult(const EffectResult& result) {
    if (result.replacement)
        setPicture(*result.replacement);
    else
        session_.commit(result.box);
}

// The deforms of the deform page read TrackBar1 (radius) and TrackBar2 (depth), the twirls
// TrackBar3 and TrackBar4, into warpradius and warpdepth; each application reads them anew.
void TWork_area::applyClickEffect(const Effect& effect, int x, int y) {
    std::array<int, kMostArguments> values{};
    const std::size_t count = effect.arguments.size();
    if (count > values.size()) throw std::logic_error("an effect with too many arguments");
    for (std::size_t i = 0; i < count; ++i) {
        const EffectArgument& argument = effect.arguments[i];
        values[i] = panelValue(argument.input, QPoint(x, y), QPoint(x, y));
        if (argument.setting == PanelSetting::warpradius) settings_.warpradius = values[i];
        if (argument.setting == PanelSetting::warpdepth) settings_.warpdepth = values[i];
    }
    const std::span<const int> arguments(values.data(), count);
    const int width = picture().width();
    const int height = picture().height();
    const EffectResult result = effect.run(picture(), arguments, progress());
    session_.recipeRecorder().applied(effect, arguments, width, height);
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
void TWork_area::tumopic(int x, int y) {
    static const Effect& smear = *findEffect("smear");
    std::array<int, kMostArguments> values{};
    const QPoint press(settings_.clickx, settings_.clicky);
    for (std::size_t i = 0; i < smear.arguments.size(); ++i)
        values[i] = panelValue(smear.arguments[i].input, press, QPoint(x, y));
    const std::span<const int> arguments(values.data(), smear.arguments.size());
    const EffectResult result = smear.run(picture(), arguments, progress());
    session_.recipeRecorder().applied(smear, arguments, picture().width(), picture().height());
    if (result.applied) progress().setPosition(0);
    commitResult(result);
}

// The wave reads no slider; its bar wraps at the maximum, and it pushes its result between
// the commit and the bar's reset.
void TWork_area::WaveWrap(int xscale, int yscale, int amplitude) {
    static const Effect& wave = *findEffect("wave");
    const std::array<int, 3> values{xscale, yscale, amplitude};
    const EffectResult result = wave.run(picture(), values, progress());
    if (!result.applied) return;
    session_.recipeRecorder().applied(wave, values, picture().width(), picture().height());
    commitResult(result);
    session_.backup();
    resetProgress();
}

// The sketch touches neither the settings nor the bar. A new sketch source replaces the old
// one only once it is complete.
void TWork_area::picsobel() {
    auto source = std::make_unique<SketchSource>(pindle::picsobel(picture()));
    sketchsource_ = std::move(source);
    session_.recipeRecorder().sketchEntered();
}

void TWork_area::twovalue(int threshold) {
    if (!sketchsource_) return;
    setPicture(pindle::twovalue(*sketchsource_, threshold));
    session_.recipeRecorder().thresholded(threshold, sketchsource_->width(),
                                          sketchsource_->height());
    session_.pendingEditChanged();
}

}  // namespace pindle

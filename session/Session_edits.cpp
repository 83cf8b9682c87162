// The one door for changes of the picture: every edit, from a window, a recipe or
// pindle-batch, is run, committed, recorded and kept here. The windows' order of progress
// resets and the settings an edit writes are kept as the windows show them.
#include <functional>
#include <stdexcept>

#include "effects/EffectTable.h"
#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "picture/MemoryReuse.h"
#include "session/Session.h"

namespace pindle {

void Session::resetProgress() {
    progress_.setPosition(progress_.maximum());
    progress_.setPosition(0);
}

void Session::commitResult(const EffectResult& result) {
    if (result.replacement)
        setPicture(*result.replacement);
    else
        commit(result.box);
}

std::optional<EffectResult> Session::run(const Edit& edit, Picture& picture,
                                         ProgressSink& progress) {
    if (const auto* mark = std::get_if<MarkEdit>(&edit.action)) {
        const int width = picture.width();
        const int height = picture.height();
        drawMark(mark->mark, picture);
        recipeRecorder_.marked(mark->mark, width, height);
        return std::nullopt;
    }
    if (std::holds_alternative<SketchThreshold>(edit.action))
        throw std::logic_error("a threshold needs the sketch page");
    const EffectEdit& effect = std::get<EffectEdit>(edit.action);
    if (!effect.effect->run) {
        runFaces(effect, picture);
        return std::nullopt;
    }
    EffectResult result = effect.effect->run(picture, effect.arguments, progress);
    recipeRecorder_.applied(*effect.effect, effect.arguments, picture.width(), picture.height());
    return result;
}

void Session::apply(const Edit& edit) {
    if (const auto* threshold = std::get_if<SketchThreshold>(&edit.action)) {
        applyThreshold(threshold->threshold);
        return;
    }
    const auto* effect = std::get_if<EffectEdit>(&edit.action);
    if (effect && !effect->effect->run && edit.step == HistoryStep::Preview) {
        previewFaces(effect->arguments);
        return;
    }
    commitPendingEdit();
    if (edit.fromPointer) {
        applyPointerEffect(edit, *effect);
        return;
    }
    // A mark or the faces are drawn into a copy, which the picture then becomes.
    if (!effect || !effect->effect->run) {
        Picture result = picture_;
        run(edit, result, progress_);
        // A picture without a face is left as it is, and no history state is made of it.
        if (effect && result == picture_) return;
        setPicture(std::move(result));
        if (edit.step == HistoryStep::Own) backup();
        return;
    }
    if (edit.step == HistoryStep::Press) {
        const std::optional<EffectResult> result = run(edit, picture_, progress_);
        // The smear: the bar goes back to 0 only when the release point differs from the press
        // point.
        if (result->applied) progress_.setPosition(0);
        commitResult(*result);
        return;
    }
    // An edit of its own that finds nothing to do (a wave with a scale of 0) is no edit.
    const EffectResult result = effect->effect->run(picture_, effect->arguments, progress_);
    if (!result.applied) return;
    recipeRecorder_.applied(*effect->effect, effect->arguments, picture_.width(),
                            picture_.height());
    commitResult(result);
    backup();
    // A pass over a box (the wave) stepped the bar, which wraps at its maximum; a new picture
    // as a whole (a zoom) did not.
    if (!result.replacement) resetProgress();
}

// The deforms of the deform page read TrackBar1 (radius) and TrackBar2 (depth), the twirls
// TrackBar3 and TrackBar4: the radius and depth applied become warpradius and warpdepth. The
// bulge sets the bar back before the picture takes its result, every other deform after.
void Session::applyPointerEffect(const Edit& edit, const EffectEdit& effect) {
    const std::vector<EffectArgument>& arguments = effect.effect->arguments;
    for (std::size_t i = 0; i < arguments.size() && i < effect.arguments.size(); ++i) {
        const std::string_view name = arguments[i].name;
        if (name == "radius") settings_.warpradius = effect.arguments[i];
        if (name == "height" || name == "depth") settings_.warpdepth = effect.arguments[i];
    }
    const std::optional<EffectResult> result = run(edit, picture_, progress_);
    if (std::string_view(effect.effect->name) == "bulge") {
        resetProgress();
        commitResult(*result);
    } else {
        commitResult(*result);
        resetProgress();
    }
}

// The work runs on a copy of the picture, which the picture becomes as one history state only
// when all of it succeeded; otherwise the recipe forgets what the work recorded.
void Session::applyAsOneState(const std::function<void(Picture&)>& work) {
    commitPendingEdit();
    const RecipeRecorder recorded = recipeRecorder_;
    Picture result = picture_;
    try {
        work(result);
    } catch (...) {
        recipeRecorder_ = recorded;
        throw;
    }
    setPicture(std::move(result));
    backup();
}

void Session::runInto(const Edit& edit, Picture& picture) {
    NoProgress quiet;
    if (const std::optional<EffectResult> done = run(edit, picture, quiet))
        done->commitInto(picture);
}

void Session::apply(std::span<const Edit> edits) {
    applyAsOneState([&](Picture& result) {
        for (const Edit& edit : edits) runInto(edit, result);
    });
}

void Session::applyRecipe(const Recipe& recipe, std::string_view place) {
    applyAsOneState([&](Picture& result) {
        for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
            // Every effect leaves an empty picture empty; relative numbers have nothing to
            // scale by.
            if (recipe.units == RecipeUnits::Relative && result.isEmpty()) continue;
            const RecipeStep& step = recipe.steps[i];
            Edit edit;
            try {
                if (step.effect)
                    edit = Edit::effect(
                        *step.effect,
                        pixelArguments(step, recipe.units, result.width(), result.height()));
                else
                    edit = Edit::mark(
                        pixelMark(step.mark, recipe.units, result.width(), result.height()));
            } catch (const RecipeError& e) {
                throw RecipeError(std::string(place) + ": operation " + std::to_string(i + 1) +
                                  " (" + stepName(step) + "): " + e.what());
            }
            runInto(edit, result);
        }
    });
}

void Session::takeSnapshot(const Picture& raw, std::span<const Edit> edits) {
    commitPendingEdit();
    const RecipeRecorder recorded = recipeRecorder_;
    Picture result = raw;
    // The raw frame is the recipe's start but no history state: Undo goes to the picture
    // from before the snapshot.
    recipeRecorder_.reset(false);
    try {
        for (const Edit& edit : edits) runInto(edit, result);
    } catch (...) {
        recipeRecorder_ = recorded;
        throw;
    }
    restorepicture_ = raw;
    setPicture(std::move(result));
    backup();
}

void Session::pressEnded() {
    const bool deforming = page_ == DeformPage || page_ == TwistPage;
    const bool marking =
        page_ == MarkingPage && (settings_.marktool == LineTool || settings_.marktool == PenTool);
    if (deforming || marking) backup();
}

void Session::showStroke(const WarpDestination& box) {
    commit(box);
}

// The sketch touches neither the settings nor the bar. A new sketch source replaces the old
// one only once it is complete.
void Session::startSketch() {
    auto source = std::make_unique<SketchSource>(pindle::picsobel(picture_));
    sketchsource_ = std::move(source);
    recipeRecorder_.sketchEntered();
}

void Session::applyThreshold(int threshold) {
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

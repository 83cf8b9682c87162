#include "session/RecipeRecorder.h"

namespace pindle {

void RecipeRecorder::reset(bool startIsAState) {
    startIsAState_ = startIsAState;
    states_.clear();
    current_ = 0;
    behindStart_ = 0;
    unknownStart_ = false;
    pending_ = {};
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::applied(const Effect& effect, std::span<const int> arguments, int width,
                             int height) {
    pending_.operations.push_back(
        {&effect, std::vector<int>(arguments.begin(), arguments.end()), width, height, {}});
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::thresholded(int threshold, int width, int height) {
    static const Effect& sketch = *findEffect("sketch");
    static const Effect& thresholdEffect = *findEffect("threshold");
    if (!sketchCurrent_) {
        unrecordable("threshold of a sketch of an earlier picture");
        return;
    }
    if (sketchOpen_) {
        pending_.operations.back().arguments = {threshold};
        return;
    }
    pending_.operations.push_back({&sketch, {}, width, height, {}});
    pending_.operations.push_back({&thresholdEffect, {threshold}, width, height, {}});
    sketchOpen_ = true;
}

void RecipeRecorder::marked(const RecipeMark& mark, int width, int height) {
    pending_.operations.push_back({nullptr, {}, width, height, mark});
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::unrecordable(const std::string& what) {
    if (pending_.unrecordable.empty()) pending_.unrecordable = what;
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::pushed() {
    if (behindStart_ > 0) {
        // A new state on a picture from before the recipe's start: no recipe makes it.
        unknownStart_ = true;
        behindStart_ = 0;
    }
    states_.resize(current_);  // the states Undo stepped back from are gone
    states_.push_back(std::move(pending_));
    ++current_;
    pending_ = {};
    // A threshold now belongs to a pushed state: the picture shown is no longer the one the
    // sketch source was made from.
    if (sketchOpen_) sketchCurrent_ = false;
    sketchOpen_ = false;
}

void RecipeRecorder::undone() {
    // Undo may go on past the recipe's start where the history keeps older pictures (a
    // mirror snapshot, Restore): those pictures are none the recipe makes.
    if (current_ > 1 || (current_ == 1 && startIsAState_))
        --current_;
    else
        ++behindStart_;
    pending_ = {};
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::redone() {
    if (behindStart_ > 0)
        --behindStart_;
    else if (current_ < states_.size())
        ++current_;
    pending_ = {};
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

Recipe RecipeRecorder::recipe(RecipeUnits units) const {
    Recipe recipe;
    recipe.units = units;
    auto add = [&](const Step& step) {
        for (const Operation& op : step.operations) {
            if (op.effect)
                recipe.add(*op.effect, op.arguments, op.width, op.height);
            else
                recipe.add(op.mark, op.width, op.height);
        }
    };
    for (std::size_t i = 0; i < current_; ++i) add(states_[i]);
    add(pending_);
    return recipe;
}

std::string RecipeRecorder::missing() const {
    if (behindStart_ > 0 || unknownStart_) return kBeforeStart;
    for (std::size_t i = 0; i < current_; ++i)
        if (!states_[i].unrecordable.empty()) return states_[i].unrecordable;
    return pending_.unrecordable;
}

bool RecipeRecorder::complete() const {
    return missing().empty();
}

}  // namespace pindle

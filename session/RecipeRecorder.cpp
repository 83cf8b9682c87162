#include "session/RecipeRecorder.h"

namespace pindle {

void RecipeRecorder::reset() {
    states_.clear();
    current_ = 0;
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
    if (current_ > 0) --current_;
    pending_ = {};
    sketchOpen_ = false;
    sketchCurrent_ = false;
}

void RecipeRecorder::redone() {
    if (current_ < states_.size()) ++current_;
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
    for (std::size_t i = 0; i < current_; ++i)
        if (!states_[i].unrecordable.empty()) return states_[i].unrecordable;
    return pending_.unrecordable;
}

bool RecipeRecorder::complete() const {
    return missing().empty();
}

}  // namespace pindle

#pragma once

#include <variant>
#include <vector>

#include "effects/EffectTable.h"
#include "session/Recipe.h"

namespace pindle {

// An effect of the table with its numbers in picture pixels. A zoom step is "zoomin" or
// "zoomout"; the face caricature is "face" with its six slider values.
struct EffectEdit {
    const Effect* effect = nullptr;
    std::vector<int> arguments;
};

// A line, pen stroke or text stamp, in picture pixels.
struct MarkEdit {
    RecipeMark mark;
};

// The sketch page's threshold over the sketch made on entering the page.
struct SketchThreshold {
    int threshold = 0;
};

// When an edit becomes a history state.
enum class HistoryStep {
    Own,      // at once, a state of its own (the wave button, a zoom step, a text stamp)
    Press,    // when the press that made it ends (click effects, the smear, line and pen)
    Preview,  // a pending edit: when it is kept (the sketch's threshold, the face sliders)
};

// One change of the picture, as the windows, recipes and pindle-batch give it to the session.
struct Edit {
    std::variant<EffectEdit, MarkEdit, SketchThreshold> action;
    HistoryStep step = HistoryStep::Own;
    // A click effect of the deform or twist page: its radius and depth become the pointer
    // circle's radius and the current depth.
    bool fromPointer = false;

    static Edit effect(const Effect& effect, std::vector<int> arguments,
                       HistoryStep step = HistoryStep::Own) {
        return {EffectEdit{&effect, std::move(arguments)}, step, false};
    }
    static Edit click(const Effect& effect, std::vector<int> arguments) {
        return {EffectEdit{&effect, std::move(arguments)}, HistoryStep::Press, true};
    }
    static Edit mark(RecipeMark mark, HistoryStep step = HistoryStep::Own) {
        return {MarkEdit{std::move(mark)}, step, false};
    }
    static Edit threshold(int threshold) {
        return {SketchThreshold{threshold}, HistoryStep::Preview, false};
    }
};

}  // namespace pindle

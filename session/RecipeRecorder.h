#pragma once

#include <span>
#include <string>
#include <vector>

#include "effects/EffectTable.h"
#include "session/Recipe.h"

namespace pindle {

// What the window did since the last Open or Restore, step by step along its history: each
// history state keeps the operations that made it from the state before, so Undo and Redo
// move through the recipe as they move through the pictures. The operations applied since the
// last push (during a held click, a sketch not yet pushed) belong to the picture shown and are
// part of the recipe too.
class RecipeRecorder {
  public:
    // Open or Restore: the picture shown is where the recipe starts. A start that is no
    // history state (a mirror snapshot's raw frame) makes the first Undo go past the start.
    void reset(bool startIsAState = true);
    // An effect applied to a picture of this size, with these numbers in pixels.
    void applied(const Effect& effect, std::span<const int> arguments, int width, int height);
    // The picture became the threshold of the sketch of the picture shown when the sketch
    // page was entered: a sketch and a threshold, the threshold replaced while the slider moves.
    void thresholded(int threshold, int width, int height);
    // The sketch page made a new sketch source from the picture shown: the next threshold
    // starts a new sketch.
    void sketchEntered() {
        sketchOpen_ = false;
        sketchCurrent_ = true;
    }
    // A line or pen mark, in pixels, drawn on a picture of this size.
    void marked(const RecipeMark& mark, int width, int height);
    // An edit a recipe cannot hold: the recipe is incomplete as
    // long as it stays in the picture's history.
    void unrecordable(const std::string& what);
    // The history pushed the picture shown; Undo and Redo moved one state. Undo and Redo drop
    // the operations since the last push, as the picture they show has none of them.
    void pushed();
    void undone();
    void redone();

    // The operations that made the picture shown, in these units.
    Recipe recipe(RecipeUnits units) const;
    // What missing() says of a picture from before the recipe's start.
    static constexpr const char* kBeforeStart = "the picture from before the recipe began";
    // Whether recipe() makes the picture shown; if not, what it lacks ("line").
    bool complete() const;
    std::string missing() const;

  private:
    struct Operation {
        const Effect* effect;  // nullptr for a mark
        std::vector<int> arguments;
        int width, height;
        RecipeMark mark;
    };
    struct Step {
        std::vector<Operation> operations;
        std::string unrecordable;  // empty when every edit of the step is held
    };
    std::vector<Step> states_;  // the states after the start, in order; 0..current_-1 shown
    std::size_t current_ = 0;   // how many of them lead to the picture shown
    // Undo steps taken past the start, to pictures older than the recipe; and whether the
    // picture grew from such a picture since (until the next reset).
    std::size_t behindStart_ = 0;
    bool unknownStart_ = false;
    bool startIsAState_ = true;
    Step pending_;
    bool sketchOpen_ = false;  // the last pending operation is the open sketch's threshold
    // The sketch source was made from the picture shown, or from it before thresholds only.
    // A threshold of an older source (after a zoom, an undo) is no sketch of the picture.
    bool sketchCurrent_ = false;
};

}  // namespace pindle

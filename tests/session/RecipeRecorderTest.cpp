// The recorder follows the history: pushes, Undo, Redo, a push after Undo, Open.
#include <gtest/gtest.h>

#include <string>

#include "session/RecipeRecorder.h"

namespace pindle {
namespace {

// The recorded operations as "name:a,b,..." joined by spaces.
std::string listed(const RecipeRecorder& recorder) {
    std::string out;
    for (const RecipeStep& step : recorder.recipe(RecipeUnits::Pixels).steps) {
        out += out.empty() ? "" : " ";
        out += step.effect->name;
        for (std::size_t i = 0; i < step.values.size(); ++i) {
            out += i == 0 ? ':' : ',';
            out += std::to_string(static_cast<int>(step.values[i]));
        }
    }
    return out;
}

void bulge(RecipeRecorder& recorder, int x) {
    const int arguments[] = {x, 10, 20, 5};
    recorder.applied(*findEffect("bulge"), arguments, 100, 80);
}

TEST(RecipeRecorder, FollowsPushesUndoRedoAndOpen) {
    RecipeRecorder r;
    bulge(r, 1);
    bulge(r, 1);  // a held click: two applications, one push
    r.pushed();
    bulge(r, 2);
    r.pushed();
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5 bulge:2,10,20,5");
    bulge(r, 3);  // not pushed yet, but in the picture shown
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5 bulge:2,10,20,5 bulge:3,10,20,5");
    r.undone();  // the ring's state before the last push: pending and the last state go
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5");
    r.redone();
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5 bulge:2,10,20,5");
    r.undone();
    bulge(r, 4);
    r.pushed();  // the state Undo stepped back from is gone
    r.redone();
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5 bulge:4,10,20,5");

    r.sketchEntered();
    r.thresholded(120, 100, 80);
    r.thresholded(90, 100, 80);
    EXPECT_EQ(listed(r), "bulge:1,10,20,5 bulge:1,10,20,5 bulge:4,10,20,5 sketch threshold:90");
    r.pushed();
    r.thresholded(60, 100, 80);  // the same source again: a new threshold of the first sketch
    EXPECT_FALSE(r.complete());

    r.unrecordable("pen stroke");
    r.reset();
    EXPECT_EQ(listed(r), "");
    EXPECT_TRUE(r.complete());
}

}  // namespace
}  // namespace pindle

// The edits of one pindle-batch run (a recipe, then the command line's operations), applied
// to one picture after another: the pictures of a folder, the frames of an animation or a
// video.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/Operations.h"
#include "picture/Picture.h"
#include "session/Recipe.h"

namespace pindle {
class Session;
}

namespace pindle::batch {

struct Edits {
    Recipe recipe;
    std::string recipePlace;  // the recipe's file name, for its messages
    std::vector<Operation> steps;

    bool empty() const { return recipe.steps.empty() && steps.empty(); }
    // Whether an operation looks for faces (the face effect, on the command line or in the
    // recipe).
    bool usesFaces() const;
};

// Applies the edits through a session of its own, as the window would, one picture after
// another; the face finder is read once and kept for the pictures that follow. One per
// thread. `note` gets what the session tells the user ("no face found").
class PictureJob {
  public:
    PictureJob(const Edits& edits, std::function<void(const std::string&)> note);
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    // The picture with the edits applied. Throws RecipeError for a recipe that does not apply,
    // faces::ModelError when the face networks are missing, the effect's error otherwise.
    Picture run(Picture picture);

    const Edits& edits() const { return edits_; }
    // Tells what the session would tell (for frames edited by other jobs).
    void note(const std::string& text) const {
        if (note_) note_(text);
    }

  private:
    const Edits& edits_;
    std::function<void(const std::string&)> note_;
    std::unique_ptr<Session> session_;
};

}  // namespace pindle::batch

/*
 * Runs one set of Edits on picture after picture through a Session the job owns, and passes on
 * what the session tells the user. run loads the picture, clears the history, applies the recipe
 * and then the command line's operations, and takes the result. Afterwards it empties the session,
 * so no copies of the picture stay behind between calls.
 */
#include "batch/PictureJob.h"

#include <algorithm>
#include <cstring>

#include "session/Edit.h"
#include "session/Session.h"

namespace pindle::batch {

namespace {

bool isFaceEffect(const Effect* effect) {
    return effect != nullptr && std::strcmp(effect->name, "face") == 0;
}

}  // namespace

bool Edits::usesFaces() const {
    return std::any_of(steps.begin(), steps.end(),
                       [](const Operation& s) { return isFaceEffect(s.effect); }) ||
           std::any_of(recipe.steps.begin(), recipe.steps.end(),
                       [](const RecipeStep& s) { return isFaceEffect(s.effect); });
}

PictureJob::PictureJob(const Edits& edits, std::function<void(const std::string&)> note)
    : edits_(edits), note_(std::move(note)), session_(std::make_unique<Session>()) {
    // The lambda keeps this; PictureJob cannot be copied or moved, so the pointer stays valid for
    // as long as the session lives.
    QObject::connect(session_.get(), &Session::note,
                     [this](const QString& text) { this->note(text.toStdString()); });
}

PictureJob::~PictureJob() = default;

Picture PictureJob::run(Picture picture) {
    // With nothing to apply, the picture is returned without passing through the session.
    if (edits_.empty()) return picture;
    Session& session = *session_;
    session.setPicture(std::move(picture));
    // This keeps the previous picture's history out of this one's.
    session.resetHistory();
    if (!edits_.recipe.steps.empty()) session.applyRecipe(edits_.recipe, edits_.recipePlace);
    if (!edits_.steps.empty()) {
        std::vector<Edit> edits;
        edits.reserve(edits_.steps.size());
        for (const Operation& step : edits_.steps)
            edits.push_back(Edit::effect(*step.effect, step.arguments));
        // All the operations are handed to the session in a single call, after the recipe.
        session.apply(edits);
    }
    Picture result = session.picture();
    // The history's copies go; the face finder stays for the next picture.
    session.setPicture(Picture());
    session.resetHistory();
    return result;
}

}  // namespace pindle::batch

// Recipes from the File menu: what was done since the last Open or Restore, saved to a file,
// and a saved recipe applied to the picture as one history step.
#include <QFileInfo>

#include "files/QtPicture.h"
#include "main/PindleMain.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"
#include "session/Recipe.h"

namespace pindle {

namespace {

// Entry 1 keeps positions in pixels; entry 2 relative to the picture's size, for photos of
// other sizes.
constexpr int kRelativeRecipeEntry = 2;

QStringList recipeFilters() {
    return {TForm1::tr("配方 (*.json)"), TForm1::tr("配方，相对于图像大小 (*.json)")};
}

}  // namespace

void TForm1::SaveRecipe1Click() {
    session_.commitPendingEdit();
    if (!session_.recipeRecorder().complete() &&
        !platform_.askYesNo(this, programTitle(),
                            tr("The recipe cannot hold every edit of this picture "
                               "(%1). Save the rest?")
                                .arg(QString::fromStdString(session_.recipeRecorder().missing()))))
        return;
    const std::optional<FileChoice> choice =
        platform_.chooseSaveFile(this, recipeFilters(), recipeChoice_);
    if (!choice) return;
    recipeChoice_ = *choice;
    QString name = choice->fileName;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".json");
    const Recipe recipe = session_.recipeRecorder().recipe(
        choice->filterIndex == kRelativeRecipeEntry ? RecipeUnits::Relative : RecipeUnits::Pixels);
    writeRecipeFile(files::localFileName(name), recipe);
}

// The recipe's steps run on a copy; only when all of them succeed does the result replace the
// picture, as one history step, and go into this picture's own recipe step by step.
void TForm1::ApplyRecipe1Click() {
    const std::optional<FileChoice> choice =
        platform_.chooseOpenFile(this, recipeFilters(), recipeChoice_);
    if (!choice) return;
    recipeChoice_ = *choice;
    const std::string file = files::localFileName(choice->fileName);
    const Recipe recipe = readRecipeFile(file);
    BusyCursor busy;
    session_.applyRecipe(recipe, file);
}

}  // namespace pindle

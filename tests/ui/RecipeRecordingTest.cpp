// The window's recipe: what it records along the history makes, applied to the picture it
// started from, the picture the window shows.
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "platform/SpeedButton.h"
#include "session/Recipe.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

using RecipeRecordingTest = UiTest;

// The recipe in both units, applied to `start`, gives the picture shown.
::testing::AssertionResult replays(const RecipeRecorder& recorder, const Picture& start,
                                   const Picture& shown, const char* name) {
    for (RecipeUnits units : {RecipeUnits::Pixels, RecipeUnits::Relative}) {
        // Through the recipe's text, as a saved file would be read.
        const Recipe recipe = parseRecipe(recipeText(recorder.recipe(units)), name);
        Picture replayed = start;
        applyRecipe(recipe, replayed, name);
        if (::testing::AssertionResult same = samePicture(replayed, shown, name); !same)
            return same << "\n" << recipeText(recipe);
    }
    return ::testing::AssertionSuccess();
}

// Clicks and holds on the deform and twirl pages, a smear, the wave, both zooms and a sketch,
// then Undo and Redo through them.
TEST_F(RecipeRecordingTest, SessionReplaysFromItsStart) {
    const Picture start = picture();
    const RecipeRecorder& recorder = form().recipeRecorder();

    click({300, 200});  // bulge
    press(Qt::LeftButton, {250, 180});
    tick();
    tick();
    release(Qt::LeftButton, {250, 180});  // bulge three times, one push
    clickButton(tools().SpeedButton2);
    tools().TrackBar1->setValue(140);
    click({350, 260});  // pinch, radius 140
    clickButton(tools().RadioButton2);
    click({200, 300});  // vertical expand
    tools().TabbedNotebook1->setCurrentIndex(1);
    click({320, 220});  // twirl right
    clickButton(tools().SpeedButton3);
    press(Qt::LeftButton, {200, 200});
    release(Qt::LeftButton, {240, 230});  // smear
    clickButton(tools().Button1);         // wave
    ASSERT_TRUE(replays(recorder, start, picture(), "deforms"));

    clickButton(form().SpeedButton9);  // zoom in
    tools().TabbedNotebook1->setCurrentIndex(0);
    click({500, 400});                 // on the larger picture
    clickButton(form().SpeedButton8);  // zoom out
    tools().TabbedNotebook1->setCurrentIndex(2);
    tools().TrackBar5->setValue(120);
    tools().TrackBar5->setValue(90);  // one sketch, its threshold last at 90
    EXPECT_TRUE(recorder.complete());
    ASSERT_TRUE(replays(recorder, start, picture(), "zooms and sketch"));

    form().Undo1Click();  // the sketch is pushed first: back to the zoomed-out picture
    form().Undo1Click();
    ASSERT_TRUE(replays(recorder, start, picture(), "undone"));
    form().Redo1Click();
    ASSERT_TRUE(replays(recorder, start, picture(), "redone"));
}

// Lines, pen strokes and text replay too; a threshold of a sketch made before a zoom is no sketch
// of the picture shown, and the recipe says so.
TEST_F(RecipeRecordingTest, MarksReplayAndStaleSketchesLeaveTheRecipeIncomplete) {
    const Picture start = picture();
    const RecipeRecorder& recorder = form().recipeRecorder();
    click({300, 200});
    tools().TabbedNotebook1->setCurrentIndex(3);  // the line tool, width 3
    press(Qt::LeftButton, {100, 100});
    release(Qt::LeftButton, {200, 150});
    clickButton(tools().SpeedButton15);  // the pen
    tools().TrackBar6->setValue(5);
    press(Qt::LeftButton, {50, 300});
    ShiftState held;
    held.left = true;
    for (int x = 55; x < 120; x += 7) work().Image1MouseMove(held, x, 300 + x / 3);
    release(Qt::LeftButton, {120, 340});
    clickButton(tools().SpeedButton13);  // text: the box at the press point
    click({260, 120});
    work().Memo1->setPlainText(QStringLiteral("Pindle \"1\"\nline two"));
    work().Memo1DblClick();
    EXPECT_NE(recipeText(recorder.recipe(RecipeUnits::Pixels)).find("line two"), std::string::npos);
    EXPECT_TRUE(recorder.complete()) << recorder.missing();
    ASSERT_TRUE(replays(recorder, start, picture(), "line, pen and text"));

    tools().TabbedNotebook1->setCurrentIndex(2);
    clickButton(form().SpeedButton9);
    tools().TrackBar5->setValue(100);
    EXPECT_FALSE(recorder.complete()) << "the sketch source is of the picture before the zoom";

    platform.answerUnsaved(UnsavedAnswer::Discard);  // discard the changes
    form().RenewClick();                             // Restore starts the recipe again
    EXPECT_TRUE(recorder.complete());
    EXPECT_TRUE(recorder.recipe(RecipeUnits::Pixels).steps.empty());
}

// The File menu saves the window's recipe and applies a saved one as one history step; a
// recipe in relative units applies to a picture of another size.
TEST_F(RecipeRecordingTest, MenuSavesAndAppliesRecipes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Picture start = picture();
    click({300, 200});
    tools().TabbedNotebook1->setCurrentIndex(1);
    click({250, 220});
    clickButton(tools().Button1);  // wave
    const Picture edited = picture();
    const QString pixels = dir.filePath(QStringLiteral("pixels"));
    const QString relative = dir.filePath(QStringLiteral("relative.json"));
    platform.answerSaveFile(FileChoice{pixels, 1});
    form().SaveRecipe1->trigger();
    platform.answerSaveFile(FileChoice{relative, 2});
    form().SaveRecipe1->trigger();
    ASSERT_TRUE(QFile::exists(pixels + QStringLiteral(".json")));

    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().Renew->trigger();
    ASSERT_EQ(picture(), start);
    platform.answerOpenFile(FileChoice{pixels + QStringLiteral(".json"), 1});
    form().ApplyRecipe1->trigger();
    EXPECT_TRUE(samePicture(picture(), edited, "applied"));
    EXPECT_EQ(form().history().historyindex(), 2) << "one step";
    EXPECT_TRUE(replays(form().recipeRecorder(), start, picture(), "recorded"));
    form().Undo1->trigger();
    EXPECT_EQ(picture(), start);

    // Another size: the relative recipe scales and changes it.
    Picture other(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) other.setPixel(x, y, rgb(x & 255, y & 255, (x ^ y) & 255));
    work().setPicture(other);
    form().resetHistory();
    platform.answerOpenFile(FileChoice{relative, 2});
    form().ApplyRecipe1->trigger();
    EXPECT_NE(picture(), other);
    EXPECT_EQ(picture().width(), 800);

    // A damaged recipe changes nothing and says where.
    const QString damaged = dir.filePath(QStringLiteral("damaged.json"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"format": "pindle-recipe", "version": 1, "units": "pixels", "operations": [{"effect": "nope"}]})");
    file.close();
    const Picture before = picture();
    platform.answerOpenFile(FileChoice{damaged, 1});
    form().ApplyRecipe1->trigger();
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("damaged.json")))
        << messages[0].text.toStdString();
    EXPECT_EQ(picture(), before);
}

}  // namespace
}  // namespace pindle::test

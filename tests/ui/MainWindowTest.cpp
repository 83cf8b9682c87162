// The main window's commands: history, Restore, Exit, help pages, and the error guard.
#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include <QTextBrowser>

#include "main/HelpWindow.h"
#include "platform/SpeedButton.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

using MainWindowTest = UiTest;

// Undo and Redo, each a menu item and a button that are always enabled together.
TEST_F(MainWindowTest, UndoAndRedoEnableTogether) {
    auto expectEnabled = [this](bool undo, bool redo) {
        EXPECT_EQ(form().Undo1->isEnabled(), undo);
        EXPECT_EQ(form().SpeedButton5->isEnabled(), undo);
        EXPECT_EQ(form().Redo1->isEnabled(), redo);
        EXPECT_EQ(form().SpeedButton10->isEnabled(), redo);
        EXPECT_TRUE(form().Renew->isEnabled());
        EXPECT_TRUE(form().SpeedButton6->isEnabled());
    };
    const Picture original = picture();
    click({300, 200});
    const Picture once = picture();
    expectEnabled(true, false);

    form().Undo1->trigger();
    EXPECT_EQ(picture(), original);
    expectEnabled(false, true);

    clickButton(form().SpeedButton10);  // Redo by its button
    EXPECT_EQ(picture(), once);
    expectEnabled(true, false);
    EXPECT_TRUE(form().SpeedButton10->isChecked());  // the group shows the button clicked last

    click({200, 300});
    clickButton(form().SpeedButton5);
    EXPECT_EQ(picture(), once);
    expectEnabled(true, true);
    // A push after Undo drops the undone state.
    click({100, 100});
    expectEnabled(true, false);
    EXPECT_EQ(form().history().redocount(), 0);
    EXPECT_EQ(form().history().historyindex(), 3);
}

// A sketch is one history state: it is pushed when the user leaves the sketch page or starts
// another edit (Undo, Redo, zoom), so Undo goes back to the photo and Redo brings the sketch
// back; before that, moving the threshold again replaces it rather than adding states.
TEST_F(MainWindowTest, SketchBecomesOneHistoryState) {
    struct Case {
        const char* what;
        bool editFirst;
        std::function<void()> leave;  // how the sketch is left; nothing: Undo at once
    };
    const Case cases[] = {
        {"after an edit, Undo on the sketch page", true, nullptr},
        {"after an edit, leaving the page", true,
         [&] { tools().TabbedNotebook1->setCurrentIndex(3); }},
        {"fresh photo, Undo on the sketch page", false, nullptr},
        {"fresh photo, leaving the page", false,
         [&] { tools().TabbedNotebook1->setCurrentIndex(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form().resetHistory();
        tools().setPage(0);
        if (c.editFirst) click({300, 200});
        const Picture before = picture();
        const int index = form().history().historyindex();
        tools().TabbedNotebook1->setCurrentIndex(2);
        tools().TrackBar5->setValue(100);
        tools().TrackBar5->setValue(tools().TrackBar5->value() == 120 ? 110 : 120);
        const Picture sketch = picture();
        EXPECT_NE(sketch, before);
        EXPECT_TRUE(form().Undo1->isEnabled()) << "the sketch can be undone";
        if (c.leave) {
            c.leave();
            EXPECT_EQ(form().history().historyindex(), index + 1) << "one state for the sketch";
            EXPECT_EQ(picture(), sketch);
        }
        form().Undo1->trigger();
        EXPECT_EQ(picture(), before);
        EXPECT_TRUE(form().Redo1->isEnabled());
        form().Redo1->trigger();
        EXPECT_EQ(picture(), sketch);
        EXPECT_EQ(form().history().historyindex(), index + 1);
    }
}

// A zoom while a sketch is on screen keeps the sketch as a state of its own before the zoom.
TEST_F(MainWindowTest, ZoomAfterASketchKeepsTheSketch) {
    const Picture original = picture();
    tools().TabbedNotebook1->setCurrentIndex(2);
    tools().TrackBar5->setValue(100);
    const Picture sketch = picture();
    clickButton(form().SpeedButton8);
    EXPECT_EQ(form().history().historyindex(), 3);
    form().Undo1->trigger();
    EXPECT_EQ(picture(), sketch);
    form().Undo1->trigger();
    EXPECT_EQ(picture(), original);
}

TEST_F(MainWindowTest, RestoreAsksFirstAndRestartsTheHistory) {
    const Picture original = picture();
    click({300, 200});
    click({320, 220});
    form().Undo1->trigger();
    tools().TabbedNotebook1->setCurrentIndex(1);
    const Picture edited = picture();

    platform.answerUnsaved(UnsavedAnswer::Cancel);  // keep the changes
    clickButton(form().SpeedButton6);
    EXPECT_EQ(picture(), edited);
    EXPECT_EQ(tools().page(), 1);
    EXPECT_EQ(form().history().historyindex(), 2);

    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().Renew->trigger();
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(tools().page(), 0);
    EXPECT_EQ(settings().effecttype, 1);
    EXPECT_EQ(form().history().historyindex(), 1);
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_EQ(form().history().redocount(), 0);
    EXPECT_FALSE(form().Undo1->isEnabled());
    EXPECT_FALSE(form().Redo1->isEnabled());
    EXPECT_EQ(form().restorepicture(), original);
    const auto questions = platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, QStringLiteral("The picture has changes that are not saved."));

    // Unchanged, it restores without asking.
    platform.clearCalls();
    form().RenewClick();
    EXPECT_TRUE(platform.calls().empty());
}

TEST_F(MainWindowTest, ExitWithoutChangesClosesAtOnce) {
    form().Exit1->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(tools().isVisible());
    EXPECT_TRUE(platform.calls().empty());
    EXPECT_EQ(form().history().slot(1).width(), 0);  // released
}

TEST_F(MainWindowTest, ExitWithChangesAsks) {
    click({300, 200});
    platform.answerUnsaved(UnsavedAnswer::Cancel);
    form().Exit1->trigger();
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(tools().isVisible());
    // The close box asks the same.
    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion).size(), 2u);
}

// An effect that fails shows its message once, pushes nothing and leaves the picture as it
// was. The sliders cannot make the vertical expand's radius equal its depth; the test sets
// the depth slider directly.
TEST_F(MainWindowTest, FailingEffectChangesNothing) {
    clickButton(tools().RadioButton2);
    tools().TrackBar2->setRange(3, 100);
    tools().TrackBar2->setValue(100);
    const Picture original = picture();

    click({300, 200});
    auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Invalid floating point operation."));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Pindle V3.15"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_FALSE(form().Undo1->isEnabled());
    EXPECT_FALSE(work().Timer1->isActive());

    // A failing tick stops the timer, so no further tick can repeat the message.
    press(Qt::LeftButton, {300, 200});
    ASSERT_TRUE(work().Timer1->isActive());
    tick();
    EXPECT_FALSE(work().Timer1->isActive());
    EXPECT_EQ(takeMessages().size(), 1u);
    release(Qt::LeftButton, {300, 200});  // its click fails again; the mouse-up does not run
    EXPECT_EQ(takeMessages().size(), 1u);
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(form().history().undocount(), 0);
}

// Help shows the installed pages in the program's own window: nothing depends on a browser
// (this platform has none), and the F.A.Q. names the formats that open today.
TEST_F(MainWindowTest, HelpPagesOpenInTheProgramsOwnWindow) {
    clickButton(form().SpeedButton7);
    ASSERT_NE(form().helpWindow(), nullptr);
    HelpWindow& help = *form().helpWindow();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.page().isLocalFile());
    EXPECT_TRUE(help.page().toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("Ctrl+O")));
    help.hide();
    form().Online1->trigger();
    EXPECT_TRUE(help.isVisible());
    form().Help2->trigger();
    EXPECT_TRUE(help.page().toLocalFile().endsWith(QStringLiteral("/help/faq.html")));
    const QString faq = help.browser()->toPlainText();
    for (const char* format : {"PNG", "GIF", "WebP", "TIFF", "HEIF", "AVIF"})
        EXPECT_TRUE(faq.contains(QLatin1String(format))) << format;
    // A link between the pages stays in the window.
    EXPECT_EQ(form().findChildren<HelpWindow*>().size(), 1);
    EXPECT_TRUE(platform.callsOf(ScriptedPlatform::Kind::Url).empty());
    EXPECT_TRUE(platform.messages().empty());
}

}  // namespace
}  // namespace pindle::test

namespace pindle::test {
namespace {

// The tool panel moves with the main window, by as much as the main window moved.
TEST_F(MainWindowTest, ToolPanelFollowsTheMainWindow) {
    QApplication::processEvents();
    const QPoint panel = tools().pos();
    const QPoint main = form().pos();
    for (const QPoint step : {QPoint(40, 30), QPoint(-25, 10), QPoint(-15, -40)}) {
        form().move(form().pos() + step);
        QApplication::processEvents();
        EXPECT_EQ(tools().pos() - panel, form().pos() - main);
    }
}

}  // namespace
}  // namespace pindle::test

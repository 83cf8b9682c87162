// The desktop rules that hold on any platform: where a window goes on a small screen, whose
// window each real dialog and the tool panel are, Qt's dialogs in the program's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/PindleApplication.h"
#include "platform/DesktopWindows.h"
#include "platform/QtPlatform.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/Tools_s.h"

namespace pindle::test {
namespace {

TEST(FitIntoArea, MovesFirstAndReducesOnlyWhatStillDoesNotFit) {
    struct Case {
        const char* what;
        QRect wanted;
        QRect area;
        QRect fitted;
    };
    const Case cases[] = {
        {"fits as it is", {5, 10, 885, 611}, {0, 0, 1600, 1000}, {5, 10, 885, 611}},
        {"sticks out right and below: moved",
         {629, 90, 241, 506},
         {0, 0, 800, 500},
         {559, 0, 241, 500}},
        {"wider than the area: full width, kept height",
         {5, 10, 885, 300},
         {0, 0, 800, 500},
         {0, 10, 800, 300}},
        {"larger every way", {5, 10, 885, 611}, {0, 0, 800, 500}, {0, 0, 800, 500}},
        {"left of and above an area that does not start at 0",
         {0, 0, 200, 100},
         {50, 30, 1000, 700},
         {50, 30, 200, 100}},
        {"right at the edge stays", {600, 400, 200, 100}, {0, 0, 800, 500}, {600, 400, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = fitIntoArea(c.wanted, c.area);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(c.area.contains(fitted));
    }
}

// The program with the desktop's own dialogs; each dialog is closed by a timer that first
// notes the window it belongs to.
class RealDialogsTest : public UiTest {
  protected:
    void SetUp() override {
        realProgram = std::make_unique<PindleApplication>(qtPlatform);
        realProgram->start();
    }
    void TearDown() override { realProgram.reset(); }

    // Runs `open` and, once its dialog is up, returns the window the dialog belongs to (its
    // transient parent, which the window manager stacks it above), then rejects the dialog.
    // Null when no dialog came.
    const QWindow* ownerOfDialog(const std::function<void()>& open) {
        const QWindow* owner = nullptr;
        bool seen = false;
        QTimer::singleShot(0, [&] { closeWhenUp(owner, seen, 200); });
        open();
        return seen ? owner : nullptr;
    }

    QtPlatform qtPlatform;
    std::unique_ptr<PindleApplication> realProgram;

  private:
    void closeWhenUp(const QWindow*& owner, bool& seen, int triesLeft) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [&, triesLeft] { closeWhenUp(owner, seen, triesLeft - 1); });
            return;
        }
        seen = true;
        owner = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
        dialog->reject();
    }
};

// The panel belongs to the main window, and every dialog to the window that asked for it:
// so the window manager keeps the panel above the main window and each dialog above both,
// with no window of the program asking to stay above all others.
TEST_F(RealDialogsTest, PanelAndDialogsBelongToTheWindowTheyServe) {
    TForm1& main = *realProgram->form1;
    TTools& panel = *realProgram->tools;
    EXPECT_EQ(panel.windowHandle()->transientParent(), main.windowHandle());
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            << window->objectName().toStdString();
    struct Case {
        const char* what;
        std::function<void()> open;
        const QWidget* owner;
    };
    const Case cases[] = {
        {"message",
         [&] {
             qtPlatform.showMessage(&main, "Pindle V3.15", "Error, no picture", MessageIcon::Stop);
         },
         &main},
        {"question", [&] { qtPlatform.askYesNo(&main, "Pindle V3.15", "Discard them?"); }, &main},
        {"colour", [&] { qtPlatform.chooseColour(&panel, Qt::red); }, &panel},
        {"font",
         [&] {
             qtPlatform.chooseFont(&main, {QFont(), Qt::red});
         },
         &main},
        {"open", [&] { qtPlatform.chooseOpenFile(&main, {"*.bmp (*.bmp)"}, {}); }, &main},
        {"save", [&] { qtPlatform.chooseSaveFile(&main, {"*.bmp (*.bmp)"}, {}); }, &main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QWindow* owner = ownerOfDialog(c.open);
        ASSERT_NE(owner, nullptr) << "no dialog, or one that belongs to no window";
        EXPECT_EQ(owner, c.owner->windowHandle());
    }
}

using ProgramLanguageTest = UiTest;

TEST_F(ProgramLanguageTest, QtsOwnDialogTextsAreChinese) {
    ASSERT_TRUE(useProgramLanguage()) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    const QString fontTitle = QCoreApplication::translate("QFontDialog", "Select Font");
    EXPECT_NE(fontTitle, QStringLiteral("Select Font"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
}

}  // namespace
// The panel never covers the main window's title bar and its buttons: beside the main window
// where there is room, below its title bar otherwise; where it does not cover it, it stays.
TEST(PanelPlace, KeepsClearOfTheMainWindowsTitleBar) {
    struct Case {
        const char* what;
        QRect area;
        bool stays;  // the panel's own place is clear of the title bar
    };
    const QRect panel(629, 90, 241, 506);
    const QRect main(5, 10, 885, 611);
    const Case cases[] = {
        {"desktop screen", QRect(0, 0, 1600, 1000), true},
        {"scale 2 on 1600 x 1000: below the title bar", QRect(0, 0, 800, 475), false},
        {"a low wide screen: beside", QRect(0, 0, 1400, 480), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = placePanel(panel, main, c.area);
        const QRect mainPlaced = fitIntoArea(main, c.area);
        EXPECT_TRUE(c.area.contains(placed));
        EXPECT_FALSE(placed.intersects(QRect(mainPlaced.topLeft(), QSize(mainPlaced.width(), 32))));
        if (c.stays) {
            EXPECT_EQ(placed, panel);
        } else if (c.area.right() - mainPlaced.right() >= panel.width()) {
            EXPECT_GT(placed.left(), mainPlaced.right()) << "beside where there is room";
        }
    }
}

}  // namespace pindle::test

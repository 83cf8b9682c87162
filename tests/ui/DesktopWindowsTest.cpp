// The desktop rules that hold on any platform: where a window goes on a small screen, the
// tool panel stepping down while the real dialogs run, Qt's dialogs in the program's language.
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
#include "platform/DialogStacking.h"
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
// looks at how the tool panel stands.
class RealDialogsTest : public UiTest {
  protected:
    void SetUp() override {
        realProgram = std::make_unique<PindleApplication>(qtPlatform);
        realProgram->start();
    }
    void TearDown() override { realProgram.reset(); }

    bool panelStaysOnTop() const {
        const QWindow* handle = realProgram->tools->windowHandle();
        return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    }

    // Runs `open` and, once its dialog is up, records whether the panel was lowered, then
    // rejects the dialog.
    void runAndClose(const std::function<void()>& open, bool& loweredMeanwhile, bool& dialogSeen) {
        QTimer::singleShot(0, [&] { closeWhenUp(loweredMeanwhile, dialogSeen, 200); });
        open();
    }

    QtPlatform qtPlatform;
    std::unique_ptr<PindleApplication> realProgram;

  private:
    void closeWhenUp(bool& loweredMeanwhile, bool& dialogSeen, int triesLeft) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                QTimer::singleShot(10, [&, triesLeft] {
                    closeWhenUp(loweredMeanwhile, dialogSeen, triesLeft - 1);
                });
            return;
        }
        dialogSeen = true;
        loweredMeanwhile = StayOnTopLowered::active() && !panelStaysOnTop();
        dialog->reject();
    }
};

TEST_F(RealDialogsTest, EveryDialogRunsWithThePanelLoweredAndRaisesItAfter) {
    TForm1& main = *realProgram->form1;
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"message",
         [&] {
             qtPlatform.showMessage(&main, "Pindle V3.15", "Error, no picture", MessageIcon::Stop);
         }},
        {"question", [&] { qtPlatform.askYesNo(&main, "Pindle V3.15", "Discard them?"); }},
        {"colour", [&] { qtPlatform.chooseColour(realProgram->tools, Qt::red); }},
        {"font",
         [&] {
             qtPlatform.chooseFont(&main, {QFont(), Qt::red});
         }},
        {"open", [&] { qtPlatform.chooseOpenFile(&main, {"*.bmp (*.bmp)"}, {}); }},
        {"save", [&] { qtPlatform.chooseSaveFile(&main, {"*.bmp (*.bmp)"}, {}); }},
    };
    ASSERT_TRUE(panelStaysOnTop());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool lowered = false;
        bool seen = false;
        runAndClose(c.open, lowered, seen);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(lowered);
        EXPECT_FALSE(StayOnTopLowered::active());
        EXPECT_TRUE(panelStaysOnTop());
        EXPECT_TRUE(realProgram->tools->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

TEST_F(RealDialogsTest, NestedDialogsLowerOnceAndRaiseWhenTheLastCloses) {
    {
        StayOnTopLowered outer;
        EXPECT_FALSE(panelStaysOnTop());
        {
            StayOnTopLowered inner;
            EXPECT_FALSE(panelStaysOnTop());
        }
        EXPECT_FALSE(panelStaysOnTop());  // the outer dialog still runs
        EXPECT_TRUE(StayOnTopLowered::active());
    }
    EXPECT_TRUE(panelStaysOnTop());
}

using PanelWithMainWindowTest = UiTest;

// However the panel was minimised, restoring or activating the main window shows it again;
// minimising the main window takes the panel along.
TEST_F(PanelWithMainWindowTest, PanelLeavesAndReturnsWithTheMainWindow) {
    tools().showMinimized();
    ASSERT_TRUE(tools().isMinimized());
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&form(), &activation);
    EXPECT_FALSE(tools().isMinimized());
    EXPECT_TRUE(tools().isVisible());

    form().showMinimized();
    EXPECT_FALSE(tools().isVisible());
    form().showNormal();
    EXPECT_TRUE(tools().isVisible());
    EXPECT_FALSE(tools().isMinimized());

    // Closing the main window hides the panel for good.
    form().close();
    QApplication::sendEvent(&form(), &activation);
    EXPECT_FALSE(tools().isVisible());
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

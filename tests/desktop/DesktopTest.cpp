// The program on a real desktop (X11 under Xvfb with openbox): what only a window manager
// shows. Dialogs are real; a timer looks at the desktop while one is open, then closes it.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "main/PindleMain.h"
#include "platform/QtPlatform.h"
#include "tests/desktop/DesktopEnvironment.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

namespace pindle::test {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment("1"));

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program = std::make_unique<PindleApplication>(platform);
        program->start();
        ASSERT_TRUE(waitUntil([&] { return managed(main()) && managed(panel()); }))
            << "the window manager did not take the windows";
    }
    void TearDown() override {
        // Nothing is left to ask about when the windows go.
        program->form1->markSaved();
        program.reset();
    }

    XDesktop& desktop() { return DesktopEnvironment::desktop(); }
    unsigned long main() { return program->form1->winId(); }
    unsigned long panel() { return program->tools->winId(); }
    bool managed(unsigned long window) {
        const auto list = desktop().stacking();
        return std::find(list.begin(), list.end(), window) != list.end() &&
               desktop().frameExtents(window).size() == 4;
    }
    // Where a window lies in the stacking order (higher is nearer the user), -1 if absent.
    int level(unsigned long window) {
        const auto list = desktop().stacking();
        const auto at = std::find(list.begin(), list.end(), window);
        return at == list.end() ? -1 : int(at - list.begin());
    }
    bool panelOnTop() {
        return desktop().atoms(panel(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE") &&
               level(panel()) > level(main());
    }

    // What the desktop showed while a dialog was open.
    struct DialogView {
        bool seen = false;
        int dialogLevel = -1;
        int panelLevel = -1;
        int mainLevel = -1;
        bool panelAbove = true;  // the panel kept its stay-on-top state
        QString title;
    };
    // Runs `open`, which opens a modal dialog; once the window manager has stacked the
    // dialog, records the view and rejects the dialog.
    DialogView whileOpen(const std::function<void()>& open) {
        DialogView view;
        auto inspect = std::make_shared<std::function<void(int)>>();
        *inspect = [&, inspect](int triesLeft) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && managed(dialog->winId()) && desktop().viewable(dialog->winId()) &&
                level(dialog->winId()) > level(main())) {
                view.seen = true;
                view.dialogLevel = level(dialog->winId());
                view.panelLevel = level(panel());
                view.mainLevel = level(main());
                view.panelAbove =
                    desktop().atoms(panel(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
                view.title = desktop().title(dialog->winId());
                dialog->reject();
                return;
            }
            if (triesLeft > 0)
                QTimer::singleShot(20, [inspect, triesLeft] { (*inspect)(triesLeft - 1); });
            else if (dialog)
                dialog->reject();  // never stacked: close it all the same
        };
        QTimer::singleShot(0, [inspect] { (*inspect)(750); });
        open();
        return view;
    }

    QtPlatform platform;
    std::unique_ptr<PindleApplication> program;
};

TEST_F(DesktopTest, PanelCannotBeMinimisedOrMaximisedAndStaysOnTop) {
    const QStringList allowed = desktop().atoms(panel(), "_NET_WM_ALLOWED_ACTIONS");
    ASSERT_FALSE(allowed.isEmpty());
    EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_MOVE"));
    for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(allowed.contains(QString::fromLatin1(action))) << action;
    EXPECT_TRUE(waitUntil([&] { return panelOnTop(); }));
    // The main window keeps its own buttons.
    EXPECT_TRUE(
        desktop().atoms(main(), "_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MINIMIZE"));
}

TEST_F(DesktopTest, OuterSizesAndPlacesIncludeTheFrame) {
    const QRect mainWanted(5, 10, 885, 611);
    const QRect panelWanted(629, 90, 241, 506);
    const bool placed = waitUntil([&] {
        return desktop().outerGeometry(main()) == mainWanted &&
               desktop().outerGeometry(panel()) == panelWanted;
    });
    EXPECT_TRUE(placed);
    EXPECT_EQ(desktop().outerGeometry(main()), mainWanted);
    EXPECT_EQ(desktop().outerGeometry(panel()), panelWanted);
    // Really a frame around a smaller inside.
    const std::vector<long> frame = desktop().frameExtents(main());
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GT(frame[2], 0);
    EXPECT_EQ(program->form1->size(),
              QSize(885 - int(frame[0] + frame[1]), 611 - int(frame[2] + frame[3])));
}

TEST_F(DesktopTest, QuestionOpenAndFontDialogsOpenAboveThePanel) {
    TForm1& form = *program->form1;
    TWork_area& work = *program->workArea;
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"question",
         [&] {
             work.setPicture(Picture(20, 10));  // an unsaved change
             EXPECT_FALSE(form.confirmDiscard());
         }},
        {"open dialog", [&] { form.Open1Click(); }},
        {"font dialog",
         [&] {
             ShiftState right;
             right.right = true;
             work.Memo1MouseDown(Qt::RightButton, right, 3, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return panelOnTop(); }));
        const DialogView view = whileOpen(c.open);
        ASSERT_TRUE(view.seen);
        EXPECT_GT(view.dialogLevel, view.panelLevel);
        EXPECT_GT(view.panelLevel, view.mainLevel) << "the panel stays in sight over its window";
        EXPECT_FALSE(view.panelAbove) << "the panel stays on top while the dialog runs";
        EXPECT_FALSE(view.title.isEmpty());
        EXPECT_NE(view.title, QStringLiteral("pindle"));
        // Closed: the panel is on top again.
        EXPECT_TRUE(waitUntil([&] { return panelOnTop(); }));
    }
}

TEST_F(DesktopTest, FontDialogHasItsOwnTitle) {
    ShiftState right;
    right.right = true;
    const DialogView view =
        whileOpen([&] { program->workArea->Memo1MouseDown(Qt::RightButton, right, 3, 3); });
    ASSERT_TRUE(view.seen);
    EXPECT_EQ(view.title, QCoreApplication::translate("QFontDialog", "Select Font"));
}

TEST_F(DesktopTest, PanelLeavesAndReturnsWithTheMainWindow) {
    TForm1& form = *program->form1;
    ASSERT_TRUE(waitUntil([&] { return desktop().viewable(panel()); }));
    form.showMinimized();
    EXPECT_TRUE(waitUntil([&] { return desktop().wmState(main()) == 3; }))
        << "the main window is minimised";
    EXPECT_TRUE(waitUntil([&] { return !desktop().viewable(panel()); }))
        << "the panel goes with it";
    form.showNormal();
    form.activateWindow();
    EXPECT_TRUE(waitUntil([&] {
        return desktop().viewable(main()) && desktop().viewable(panel()) && panelOnTop();
    })) << "both come back, the panel on top; main viewable "
        << desktop().viewable(main()) << " state " << desktop().wmState(main()) << " level "
        << level(main()) << ", panel viewable " << desktop().viewable(panel()) << " state "
        << desktop().wmState(panel()) << " level " << level(panel()) << " states "
        << desktop().atoms(panel(), "_NET_WM_STATE").join(' ').toStdString();
    EXPECT_EQ(desktop().wmState(panel()), 1);
}

}  // namespace
}  // namespace pindle::test

// The program at Qt scale factor 2 on a 1600 x 1000 screen (800 x 500 in window units): the
// windows are moved and reduced into the screen, and the pictures are drawn at twice the size.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "main/PindleMain.h"
#include "platform/QtPlatform.h"
#include "platform/SpeedButton.h"
#include "tests/desktop/DesktopEnvironment.h"
#include "tools/Tools_s.h"

namespace pindle::test {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment("2"));

class ScaledDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program = std::make_unique<PindleApplication>(platform);
        program->start();
    }
    void TearDown() override { program.reset(); }

    XDesktop& desktop() { return DesktopEnvironment::desktop(); }
    QtPlatform platform;
    std::unique_ptr<PindleApplication> program;
};

TEST_F(ScaledDesktopTest, WindowsFitTheScreenWithEveryControlReachable) {
    const QRect screen(0, 0, 1600, 1000);  // device pixels
    const unsigned long main = program->form1->winId();
    const unsigned long panel = program->tools->winId();
    const bool framed = waitUntil([&] {
        return desktop().outerGeometry(main).isValid() &&
               desktop().outerGeometry(panel).isValid() &&
               screen.contains(desktop().outerGeometry(main)) &&
               screen.contains(desktop().outerGeometry(panel));
    });
    EXPECT_TRUE(framed);
    EXPECT_TRUE(screen.contains(desktop().outerGeometry(main))) << "main window";
    EXPECT_TRUE(screen.contains(desktop().outerGeometry(panel))) << "tool panel";

    // In window units: the panel's last control and the main window's menus lie on the screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* progress = program->tools->ProgressBar1Widget;
    EXPECT_TRUE(available.contains(QRect(progress->mapToGlobal(QPoint(0, 0)), progress->size())));
    QWidget* toolBar = program->form1->ToolBar1;
    EXPECT_TRUE(available.contains(QRect(toolBar->mapToGlobal(QPoint(0, 0)), toolBar->size())));

    // The panel leaves the main window's title bar, with its buttons, in sight.
    const std::vector<long> frame = desktop().frameExtents(main);
    ASSERT_EQ(frame.size(), 4u);
    const QRect mainOuter = desktop().outerGeometry(main);
    const QRect titleBar(mainOuter.left(), mainOuter.top(), mainOuter.width(), int(frame[2]));
    EXPECT_FALSE(desktop().outerGeometry(panel).intersects(titleBar))
        << "panel over the main window's title bar";
}

// The open dialog, wider than the screen at this scale, is made to fit it.
TEST_F(ScaledDesktopTest, DialogsFitTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    QRect seen;
    bool looked = false;
    auto look = std::make_shared<std::function<void(int)>>();
    *look = [&, look](int triesLeft) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && desktop().outerGeometry(dialog->winId()).isValid()) {
            // Framed: it may still be on its way into the screen.
            seen = desktop().outerGeometry(dialog->winId());
            looked = true;
            if (screen.contains(seen)) {
                dialog->reject();
                return;
            }
        }
        if (triesLeft > 0)
            QTimer::singleShot(20, [look, triesLeft] { (*look)(triesLeft - 1); });
        else if (dialog)
            dialog->reject();
    };
    QTimer::singleShot(0, [look] { (*look)(750); });
    program->form1->Open1Click();
    ASSERT_TRUE(looked);
    EXPECT_TRUE(screen.contains(seen))
        << seen.x() << "," << seen.y() << " " << seen.width() << " x " << seen.height();
}

TEST_F(ScaledDesktopTest, ButtonPicturesAreDrawnAtTwiceTheirSize) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    for (SpeedButton* button : {program->form1->SpeedButton3, program->form1->SpeedButton5,
                                program->tools->SpeedButton1, program->tools->SpeedButton13}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->glyph().devicePixelRatio(), 2.0);
        EXPECT_EQ(button->glyph().size(), QSize(48, 40));
        EXPECT_EQ(button->glyph().deviceIndependentSize(), QSizeF(24, 20));
    }
}

}  // namespace
}  // namespace pindle::test

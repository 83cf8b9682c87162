// The program as it stands right after start.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "platform/SpeedButton.h"
#include "tests/ui/UiTestSupport.h"
#include "warp/Bulge.h"

namespace pindle::test {
namespace {

using StartupTest = UiTest;

// Pins the main window's title, frame, toolbar, panel and status bar sizes as they stand right
// after construction, with an empty status message.
TEST_F(StartupTest, MainWindowLayout) {
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pindle V3.15"));
    EXPECT_EQ(form().frameGeometry().topLeft(), QPoint(5, 10));
    EXPECT_EQ(form().frameGeometry().size(), QSize(885, 611));
    EXPECT_EQ(form().ToolBar1->height(), 29);
    EXPECT_EQ(form().Panel3->size(), QSize(236, 22));
    EXPECT_EQ(form().StatusBar1->height(), 19);
    EXPECT_TRUE(form().StatusBar1->currentMessage().isEmpty());

    // One toolbar speed button: its object, its x offset in the toolbar, the tooltip it must carry
    // and whether it starts enabled.
    struct Button {
        SpeedButton* button;
        int x;
        const char* hint;
        bool enabled;
    };
    // The buttons sit 26 pixels apart from x = 2, so each 25-pixel-wide button leaves a 1-pixel
    // gap; for example the fourth is at 2 + 3 × 26 = 80. Undo and Redo start disabled because the
    // history holds only the start picture.
    const Button buttons[] = {
        {form().SpeedButton3, 2, "打开", true},   {form().SpeedButton4, 28, "保存", true},
        {form().SpeedButton5, 54, "撤消", false}, {form().SpeedButton10, 80, "重做", false},
        {form().SpeedButton6, 106, "还原", true}, {form().SpeedButton8, 132, "缩小", true},
        {form().SpeedButton9, 158, "放大", true}, {form().SpeedButton16, 184, "打印", true},
        {form().SpeedButton7, 210, "联机", true},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.hint);
        // Each button is at y = 0 in the toolbar and 25 × 21 in size.
        EXPECT_EQ(b.button->geometry(), QRect(b.x, 0, 25, 21));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->isEnabled(), b.enabled);
        // None of the toolbar buttons starts held down.
        EXPECT_FALSE(b.button->isChecked());
    }

    struct Item {
        QAction* action;
        const char* caption;
        bool enabled;
    };
    // The menu items carry the same captions as the matching toolbar hints, and Undo and Redo are
    // disabled here as well.
    const Item items[] = {
        {form().Open1, "打开图像", true}, {form().Save1, "保存图像", true},
        {form().Exit1, "退出", true},     {form().Undo1, "撤消", false},
        {form().Redo1, "重做", false},    {form().Renew, "还原", true},
        {form().Online1, "联机", true},   {form().Help2, "F.A.Q.", true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->isEnabled(), i.enabled);
    }
    EXPECT_EQ(form().File1->title(), QStringLiteral("文件"));
    EXPECT_EQ(form().View1->title(), QStringLiteral("编辑"));
    EXPECT_EQ(form().Help1->title(), QStringLiteral("帮助"));
}

// The MDI area holds exactly one sub-window, the work area, and its image widget is sized exactly
// to the built-in 605 × 469 picture.
TEST_F(StartupTest, WorkAreaShowsTheBuiltInPicture) {
    EXPECT_EQ(form().ClientArea->subWindowList().size(), 1);
    EXPECT_EQ(form().ClientArea->subWindowList().front(), &work());
    EXPECT_EQ(work().windowTitle(), QStringLiteral("工作区域"));
    // Without the system menu hint the sub-window has no close button.
    EXPECT_FALSE(work().windowFlags().testFlag(Qt::WindowSystemMenuHint));  // no close button
    EXPECT_EQ(work().size(), QSize(615, 504));
    EXPECT_EQ(picture().width(), 605);
    EXPECT_EQ(picture().height(), 469);
    EXPECT_EQ(work().Image1->geometry(), QRect(0, 0, 605, 469));
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("单击控制"));
    EXPECT_FALSE(work().Timer1->isActive());
    EXPECT_EQ(work().Timer1->interval(), 1000);
    // The work area cannot be closed.
    work().close();
    // The close request is refused, so the window stays visible.
    EXPECT_TRUE(work().isVisible());

    // At start the restore picture, the shown picture and history slot 1 are all the same picture.
    // The history is 1-based: index 1 with no undo or redo steps means only the start picture is
    // stored.
    EXPECT_EQ(form().restorepicture(), picture());
    EXPECT_EQ(form().history().historyindex(), 1);
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_EQ(form().history().redocount(), 0);
    EXPECT_EQ(form().history().slot(1), picture());
    // The built-in picture counts as saved, so quitting right away asks nothing.
    EXPECT_FALSE(form().hasUnsavedChanges());
}

// The shared settings start with the deform family and the bulge type, radius 100 and depth 0. The
// depth is set from the slider only by the first use, as FirstClickBulgesOnceAndPushesOnce shows.
TEST_F(StartupTest, ToolSettingsStartValues) {
    EXPECT_EQ(settings().effectfamily, 1);
    EXPECT_EQ(settings().effecttype, 1);
    EXPECT_EQ(settings().warpradius, 100);
    EXPECT_EQ(settings().warpdepth, 0);
    EXPECT_EQ(settings().marktool, 0);
    EXPECT_EQ(settings().penwidth, 0);
    EXPECT_FALSE(settings().smearon);
    EXPECT_EQ(settings().clickx, 0);
    EXPECT_EQ(settings().clicky, 0);
}

// Pins the tool panel's frame, its page captions, progress bar, sliders, selected buttons and
// marking colour as they are right after start.
TEST_F(StartupTest, ToolPanelStartState) {
    TTools& t = tools();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("工具"));
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(t.frameGeometry().topLeft(), QPoint(629, 90));
    EXPECT_EQ(t.frameGeometry().size(), QSize(241, 506));
    // A tool window of the main window, kept above it by the window manager.
    EXPECT_EQ(t.windowHandle()->transientParent(), form().windowHandle());
    // The panel is not forced above every window; being transient for the main window is what
    // keeps it in front.
    EXPECT_FALSE(t.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(t.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The panel opens on the first page, the deform tools.
    EXPECT_EQ(t.page(), 0);
    EXPECT_EQ(t.TabbedNotebook1->geometry(), QRect(0, 0, 228, 250));
    const char* captions[] = {"变形", "扭曲", "素描", "标识"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.TabbedNotebook1->tabText(i), QString::fromUtf8(captions[i]));

    // The progress bar sits directly under the notebook, which spans y 0 to 249.
    EXPECT_EQ(t.ProgressBar1Widget->geometry(), QRect(0, 251, 228, 17));
    // The bar has a model object and a widget, and both must report the same maximum and position.
    EXPECT_EQ(t.ProgressBar1.maximum(), 500);
    EXPECT_EQ(t.ProgressBar1.position(), 0);
    EXPECT_EQ(t.ProgressBar1Widget->maximum(), 500);
    EXPECT_EQ(t.ProgressBar1Widget->value(), 0);

    struct Slider {
        QSlider* slider;
        QLabel* label;
        int minimum, maximum, position;
    };
    // Each slider's label shows its current position as a number, so a label that misses an update
    // shows up here.
    const Slider sliders[] = {
        {t.TrackBar1, t.Label2, 10, 500, 100}, {t.TrackBar2, t.Label5, 3, 60, 30},
        {t.TrackBar3, t.Label6, 10, 500, 100}, {t.TrackBar4, t.Label7, 2, 30, 10},
        {t.TrackBar5, t.Label9, 1, 255, 150},  {t.TrackBar6, t.Label10, 1, 100, 3},
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.slider->objectName().toStdString());
        EXPECT_EQ(s.slider->minimum(), s.minimum);
        EXPECT_EQ(s.slider->maximum(), s.maximum);
        EXPECT_EQ(s.slider->value(), s.position);
        EXPECT_EQ(s.label->text(), QString::number(s.position));
    }

    // Exactly one radio button and one button of each exclusive group start checked: bulge, the
    // first deform button, and the line tool on the marking page.
    EXPECT_TRUE(t.RadioButton1->isChecked());
    EXPECT_FALSE(t.RadioButton2->isChecked());
    EXPECT_FALSE(t.RadioButton3->isChecked());
    EXPECT_TRUE(t.SpeedButton1->isChecked());
    EXPECT_FALSE(t.SpeedButton2->isChecked());
    EXPECT_FALSE(t.SpeedButton11->isChecked());
    EXPECT_FALSE(t.SpeedButton12->isChecked());
    EXPECT_FALSE(t.SpeedButton3->isChecked());
    EXPECT_TRUE(t.SpeedButton14->isChecked());
    EXPECT_EQ(t.markingColour(), QColor(Qt::red));
    EXPECT_EQ(t.Panel2->toolTip(), QStringLiteral("选择颜色"));
    EXPECT_EQ(t.SpeedButton15->toolTip(), QStringLiteral("画笔"));

    // The panel stays open.
    t.close();
    // Like the work area, the panel refuses to close.
    EXPECT_TRUE(t.isVisible());
}

// Start-up shows the main window, whose show handler finds the other two windows made, and
// then the tool panel: the window manager takes the panel as the main window's own only when
// the main window is on the desktop first. The main window is active.
class StartOrderTest : public UiTest {
  protected:
    // Builds the application without calling start, so the test can install its filters before any
    // window is shown.
    void SetUp() override { program = std::make_unique<PindleApplication>(platform); }
};

// Records the object name of every watched object that receives a Show event, in arrival order.
class ShowWatcher : public QObject {
  public:
    std::vector<std::string> seen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) seen.push_back(watched->objectName().toStdString());
        // Returning false lets each event go on to its target, so watching changes nothing.
        return false;
    }
};

TEST_F(StartOrderTest, MainWindowFirstThenToolPanel) {
    ShowWatcher watcher;
    program->form1->installEventFilter(&watcher);
    program->workArea->installEventFilter(&watcher);
    program->tools->installEventFilter(&watcher);
    // processEvents delivers any Show and activation events that start left queued, before the
    // order is read.
    program->start();
    QApplication::processEvents();
    // The work area's Show arrives before the main window's own because the work area is shown as
    // part of showing the main window. The tool panel comes last.
    const std::vector<std::string> expected = {"Work_area", "Form1", "Tools"};
    EXPECT_EQ(watcher.seen, expected);
    // Showing the panel afterwards must not take activation from the main window.
    EXPECT_EQ(QApplication::activeWindow(), program->form1.get());
    // Start leaves the deform defaults in the shared settings.
    EXPECT_EQ(settings().effectfamily, 1);
    EXPECT_EQ(settings().warpradius, 100);
    // The filters are removed before the watcher goes out of scope at the end of the test.
    program->form1->removeEventFilter(&watcher);
    program->workArea->removeEventFilter(&watcher);
    program->tools->removeEventFilter(&watcher);
}

TEST_F(StartupTest, ToolPanelControlsStandInPlace) {
    TTools& t = tools();
    struct Control {
        QWidget* widget;
        int page;          // the notebook page that holds it
        // Labels are given a zero size here, so only their position is compared; their size is
        // checked against their size hint instead.
        QRect geometry;    // width or height 0: not checked
        const char* text;  // caption or hint, empty when it has none
    };
    const Control controls[] = {
        {t.RadioButton1, 0, {8, 8, 81, 17}, "球状变形"},
        {t.RadioButton2, 0, {8, 32, 81, 17}, "垂直变形"},
        {t.RadioButton3, 0, {8, 56, 81, 17}, "水平变形"},
        {t.Panel1, 0, {112, 8, 97, 65}, ""},
        {t.SpeedButton1, 0, {8, 8, 25, 21}, ""},
        {t.SpeedButton2, 0, {56, 8, 25, 21}, ""},
        {t.Label3, 0, {8, 109, 0, 0}, "缩放"},
        {t.TrackBar1, 0, {32, 104, 161, 17}, ""},
        {t.Label2, 0, {192, 109, 0, 0}, "100"},
        {t.Label4, 0, {8, 149, 0, 0}, "指针"},
        {t.TrackBar2, 0, {32, 144, 161, 17}, ""},
        {t.Label5, 0, {192, 149, 0, 0}, "30"},
        {t.SpeedButton11, 1, {16, 8, 25, 21}, ""},
        {t.SpeedButton12, 1, {64, 8, 25, 21}, ""},
        {t.SpeedButton3, 1, {112, 8, 25, 21}, ""},
        {t.Label13, 1, {16, 42, 0, 0}, "扩散"},
        {t.TrackBar3, 1, {40, 40, 145, 17}, ""},
        {t.Label6, 1, {185, 42, 0, 0}, "100"},
        {t.Label14, 1, {16, 75, 0, 0}, "指针"},
        {t.TrackBar4, 1, {40, 72, 145, 17}, ""},
        {t.Label7, 1, {185, 75, 0, 0}, "10"},
        {t.Button1, 1, {8, 128, 62, 25}, "波浪效果"},
        {t.Label8, 2, {16, 48, 0, 0}, "调整效果:"},
        {t.TrackBar5, 2, {8, 72, 185, 17}, ""},
        {t.Label9, 2, {198, 75, 0, 0}, "150"},
        {t.SpeedButton14, 3, {16, 32, 25, 21}, "直线"},
        {t.SpeedButton15, 3, {56, 32, 25, 21}, "画笔"},
        {t.SpeedButton13, 3, {96, 32, 25, 21}, "文本"},
        {t.Panel2, 3, {136, 32, 25, 21}, "选择颜色"},
        {t.TrackBar6, 3, {8, 80, 158, 17}, ""},
        {t.Label10, 3, {168, 83, 0, 0}, "3"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // isAncestorOf also accepts grandchildren, which lets SpeedButton1 and SpeedButton2, held
        // in Panel1, pass for page 0.
        EXPECT_TRUE(t.TabbedNotebook1->widget(c.page)->isAncestorOf(c.widget));
        // QRect::isEmpty is true when the width or height is 0, and that selects the position-only
        // check.
        if (c.geometry.isEmpty())
            EXPECT_EQ(c.widget->pos(), c.geometry.topLeft());
        else
            EXPECT_EQ(c.widget->geometry(), c.geometry);
        const QString text = QString::fromUtf8(c.text);
        if (auto* label = qobject_cast<QLabel*>(c.widget)) {
            EXPECT_EQ(label->text(), text);
            // A label is as large as its text: nothing of it is cut off.
            EXPECT_EQ(label->size(), label->sizeHint());
        } else if (auto* button = qobject_cast<QAbstractButton*>(c.widget);
                   button && !qobject_cast<SpeedButton*>(c.widget)) {
            EXPECT_EQ(button->text(), text);
            EXPECT_TRUE(button->toolTip().isEmpty());
        } else {
            EXPECT_EQ(c.widget->toolTip(), text);
        }
    }
    // Both deform buttons live in Panel1, so their (8, 8) and (56, 8) are in Panel1's coordinates,
    // not the page's.
    EXPECT_EQ(t.SpeedButton1->parentWidget(), t.Panel1);
    EXPECT_EQ(t.SpeedButton2->parentWidget(), t.Panel1);
    // Horizontal track bars with a tick mark below for every unit.
    for (QSlider* bar :
         {t.TrackBar1, t.TrackBar2, t.TrackBar3, t.TrackBar4, t.TrackBar5, t.TrackBar6}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // Every slider is horizontal with one tick per unit drawn below it.
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(bar->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(bar->tickInterval(), 1);
    }
}

// Every control of the four pages where it stands, with its caption or hint. Positions are
// in the control's parent: its page, or Panel1 for the two deform buttons.
TEST_F(StartupTest, FirstClickBulgesOnceAndPushesOnce) {
    // The expected picture is built by running the bulge directly at the click point with radius
    // 100 and depth 30, the start positions of TrackBar1 and TrackBar2, and committing it into a
    // copy of the start picture.
    Picture expected = picture();
    NoProgress none;
    Sphericalpengzhang(expected, 300, 200, 100, 30, none).commitInto(expected);

    // A single click must apply one bulge, not repeat it on a timer tick, and push exactly one
    // history step.
    click({300, 200});
    EXPECT_TRUE(samePicture(picture(), expected, "first-click"));
    // The push moves the index from 1 to 2, and slot 2 holds the bulged picture.
    EXPECT_EQ(form().history().historyindex(), 2);
    EXPECT_EQ(form().history().undocount(), 1);
    EXPECT_EQ(form().history().slot(2), expected);
    EXPECT_TRUE(form().Undo1->isEnabled());
    EXPECT_TRUE(form().SpeedButton5->isEnabled());
    EXPECT_FALSE(form().Redo1->isEnabled());
    EXPECT_EQ(settings().warpradius, 100);
    // Using the tool copies the depth slider's 30 into the settings, where it was 0 at start.
    EXPECT_EQ(settings().warpdepth, 30);
    // The bar is back at 0 once the effect has finished.
    EXPECT_EQ(tools().ProgressBar1.position(), 0);
    EXPECT_TRUE(form().hasUnsavedChanges());
}

}  // namespace
}  // namespace pindle::test

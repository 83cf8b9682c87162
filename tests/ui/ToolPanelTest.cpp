// The tool panel's handlers: slider re-ranging, the tool buttons, page changes, the wave and
// the sketch.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "platform/SpeedButton.h"
#include "session/ToolSettings.h"
#include "tests/ui/UiTestSupport.h"
#include "warp/Wave.h"

namespace pindle::test {
namespace {

using ToolPanelTest = UiTest;

// Setting TrackBar1 re-ranges the depth slider from the radius. With ties to even, r = 25 gives
// 2.5 → 2, 16.67 → 17 and 8.33 → 8; r = 15 gives 1.5 → 2, 10 and 5. The progress maximum becomes 4
// × r.
TEST_F(ToolPanelTest, RadiusRerangesTheDepthSlider) {
    struct Case {
        int radius;
        int minimum, maximum, position;
    };
    // Round(r/10) .. Round(r/1.5), position Round(r/3), ties to even.
    const Case cases[] = {
        {100, 10, 67, 33},   {25, 2, 17, 8}, {10, 1, 7, 3},
        {500, 50, 333, 167}, {10, 1, 7, 3},  // straight from 500 to 10
        {15, 2, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // setValue to the current value emits no change, so the handler would not run; nudging the
        // slider by one first makes every case take effect.
        if (tools().TrackBar1->value() == c.radius) tools().TrackBar1->setValue(c.radius + 1);
        tools().TrackBar1->setValue(c.radius);
        EXPECT_EQ(tools().Label2->text(), QString::number(c.radius));
        EXPECT_EQ(tools().TrackBar2->minimum(), c.minimum);
        EXPECT_EQ(tools().TrackBar2->maximum(), c.maximum);
        EXPECT_EQ(tools().TrackBar2->value(), c.position);
        EXPECT_EQ(tools().Label5->text(), QString::number(c.position));
        EXPECT_EQ(settings().warpradius, c.radius);
        EXPECT_EQ(tools().ProgressBar1.maximum(), 4 * c.radius);
        EXPECT_EQ(tools().ProgressBar1Widget->maximum(), 4 * c.radius);
    }
}

// Uses the same re-ranging as the depth slider but with other divisors. With ties to even, r = 25
// gives 0.5 → 0, 8.33 → 8 and 2.5 → 2, and r = 125 gives 2.5 → 2, 41.67 → 42 and 12.5 → 12.
TEST_F(ToolPanelTest, TwirlRadiusRerangesTheTwirlDepthSlider) {
    struct Case {
        int radius;
        int minimum, maximum, position;
    };
    // Round(r/50) .. Round(r/3), position Round(r/10).
    const Case cases[] = {{100, 2, 33, 10}, {25, 0, 8, 2}, {125, 2, 42, 12}, {500, 10, 167, 50}};
    // TrackBar3 starts at 100, the first case, so it is moved away first so that the first case
    // emits a change.
    tools().TrackBar3->setValue(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        tools().TrackBar3->setValue(c.radius);
        EXPECT_EQ(tools().Label6->text(), QString::number(c.radius));
        EXPECT_EQ(tools().TrackBar4->minimum(), c.minimum);
        EXPECT_EQ(tools().TrackBar4->maximum(), c.maximum);
        EXPECT_EQ(tools().TrackBar4->value(), c.position);
        EXPECT_EQ(tools().Label7->text(), QString::number(c.position));
        EXPECT_EQ(settings().warpradius, c.radius);
        EXPECT_EQ(tools().ProgressBar1.maximum(), 4 * c.radius);
    }
}

// The smear sets the twirl radius to 50, which re-ranges TrackBar4 to Round(50/50) = 1 ..
// Round(50/3) = 17 at Round(50/10) = 5. It hides the depth controls, sets the progress maximum to
// 4 × 50 = 200 and swaps the image hint.
TEST_F(ToolPanelTest, SmearButtonHidesTheDepthAndSetsItsRadius) {
    tools().TabbedNotebook1->setCurrentIndex(1);
    clickButton(tools().SpeedButton3);
    EXPECT_TRUE(settings().smearon);
    EXPECT_EQ(settings().effecttype, 5);
    EXPECT_EQ(tools().TrackBar3->value(), 50);
    EXPECT_EQ(tools().Label6->text(), QStringLiteral("50"));
    EXPECT_EQ(tools().TrackBar4->minimum(), 1);
    EXPECT_EQ(tools().TrackBar4->maximum(), 17);
    EXPECT_EQ(tools().TrackBar4->value(), 5);
    EXPECT_FALSE(tools().TrackBar4->isVisible());
    EXPECT_FALSE(tools().Label14->isVisible());
    EXPECT_FALSE(tools().Label7->isVisible());
    EXPECT_EQ(settings().warpradius, 50);
    EXPECT_EQ(tools().ProgressBar1.maximum(), 200);
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("Keep Down and move"));
    EXPECT_TRUE(tools().SpeedButton3->isChecked());

    // Choosing another twirl button clears the smear flag and shows the depth controls again.
    clickButton(tools().SpeedButton12);
    EXPECT_FALSE(settings().smearon);
    EXPECT_EQ(settings().effecttype, 4);
    EXPECT_TRUE(tools().TrackBar4->isVisible());
    EXPECT_TRUE(tools().Label14->isVisible());
    EXPECT_TRUE(tools().Label7->isVisible());
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("Click or Keep Down"));
    EXPECT_FALSE(tools().SpeedButton3->isChecked());
}

// Clicking the pressed button runs its handler again; a radio button click touches neither
// hint nor type.
TEST_F(ToolPanelTest, ButtonsAndRadioButtons) {
    // The type is forced away from 1, so clicking the already-checked SpeedButton1 can only
    // restore it if its handler runs again.
    settings().effecttype = 2;
    clickButton(tools().SpeedButton1);
    EXPECT_EQ(settings().effecttype, 1);
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("Click or Keep Down"));

    // A marker hint that is left unchanged proves the radio handlers do not touch the hint.
    work().setHint(QStringLiteral("x"));
    clickButton(tools().RadioButton2);
    EXPECT_EQ(settings().effectfamily, 2);
    // A radio click changes the family but keeps the current type.
    EXPECT_EQ(settings().effecttype, 1);
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("x"));
    clickButton(tools().RadioButton3);
    EXPECT_EQ(settings().effectfamily, 3);
    EXPECT_FALSE(tools().RadioButton2->isChecked());

    tools().TabbedNotebook1->setCurrentIndex(3);
    clickButton(tools().SpeedButton15);
    EXPECT_EQ(settings().marktool, 2);
    clickButton(tools().SpeedButton13);
    EXPECT_EQ(settings().marktool, 3);
    // The marking tool buttons are exclusive, so the line button is released.
    EXPECT_FALSE(tools().SpeedButton14->isChecked());
}

TEST_F(ToolPanelTest, EnteringEachPageSetsItsTools) {
    // Away from the start selection first.
    clickButton(tools().RadioButton2);
    clickButton(tools().SpeedButton2);
    tools().TrackBar1->setValue(200);
    tools().TrackBar3->setValue(150);

    tools().TabbedNotebook1->setCurrentIndex(1);
    EXPECT_EQ(settings().effectfamily, 1);
    EXPECT_EQ(settings().effecttype, 3);
    EXPECT_FALSE(settings().smearon);
    // Entering the twirl page takes the radius from TrackBar3 (150) and the depth from TrackBar4,
    // which the re-ranging put at Round(150/10) = 15. The progress maximum is 4 × 150 = 600.
    EXPECT_EQ(settings().warpradius, 150);
    EXPECT_EQ(settings().warpdepth, 15);
    EXPECT_TRUE(tools().SpeedButton11->isChecked());
    EXPECT_EQ(tools().ProgressBar1.maximum(), 600);
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("Click or Keep Down"));

    tools().TrackBar6->setValue(10);
    EXPECT_EQ(settings().penwidth, 10);
    tools().TabbedNotebook1->setCurrentIndex(3);
    // The marking page sets family 0 and the line tool, and resets the pen width to 3 while the
    // slider keeps showing 10.
    EXPECT_EQ(settings().effectfamily, 0);
    EXPECT_EQ(settings().marktool, 1);
    EXPECT_EQ(settings().penwidth, 3);  // the slider keeps 10 until it is moved
    EXPECT_EQ(tools().TrackBar6->value(), 10);
    EXPECT_EQ(tools().Label10->text(), QStringLiteral("10"));
    EXPECT_TRUE(tools().SpeedButton14->isChecked());
    EXPECT_TRUE(work().Image1->toolTip().isEmpty());
    EXPECT_EQ(work().Image1->cursor().shape(), Qt::CrossCursor);

    tools().TabbedNotebook1->setCurrentIndex(2);
    EXPECT_EQ(settings().effectfamily, 0);
    // Entering the sketch page builds the sketch source without changing the picture.
    EXPECT_TRUE(work().hasSketchSource());
    EXPECT_EQ(work().Image1->cursor().shape(), Qt::ArrowCursor);

    tools().TabbedNotebook1->setCurrentIndex(0);
    EXPECT_FALSE(work().hasSketchSource());  // let go on leaving its page
    EXPECT_EQ(settings().effectfamily, 1);
    EXPECT_EQ(settings().effecttype, 1);
    // Back on the deform page, the radius comes from TrackBar1 (200) and the depth from TrackBar2
    // at Round(200/3) = 67. The progress maximum is 4 × 200 = 800.
    EXPECT_EQ(settings().warpradius, 200);
    EXPECT_EQ(settings().warpdepth, 67);
    EXPECT_TRUE(tools().RadioButton1->isChecked());
    EXPECT_TRUE(tools().SpeedButton1->isChecked());
    EXPECT_EQ(tools().ProgressBar1.maximum(), 800);
    EXPECT_EQ(work().Image1->toolTip(), QStringLiteral("Click or Keep Down"));
}

// The wave pushes its own result; the sketch threshold changes the picture without a push.
TEST_F(ToolPanelTest, WaveAndSketch) {
    const Picture original = picture();
    tools().TabbedNotebook1->setCurrentIndex(1);
    clickButton(tools().Button1);
    Picture waved = original;
    NoProgress none;
    // The expected picture comes from calling the wave directly with these arguments and
    // committing it into a copy.
    WaveWrap(waved, 2, 6, 2, none)->commitInto(waved);
    EXPECT_TRUE(samePicture(picture(), waved, "wave"));
    EXPECT_EQ(form().history().undocount(), 1);
    EXPECT_EQ(tools().ProgressBar1.position(), 0);

    tools().TabbedNotebook1->setCurrentIndex(2);
    EXPECT_EQ(picture(), waved);  // entering the page only makes the sketch source
    tools().TrackBar5->setValue(120);
    // The sketch is the threshold of the Sobel result of the waved picture at the slider's 120.
    // The history still holds only the wave's step, so a threshold change pushes nothing.
    const SketchSource source(picsobel(waved));
    EXPECT_TRUE(samePicture(picture(), twovalue(source, 120), "sketch"));
    EXPECT_EQ(tools().Label9->text(), QStringLiteral("120"));
    EXPECT_EQ(form().history().undocount(), 1);
    EXPECT_EQ(tools().ProgressBar1.position(), 0);
}

// On an empty picture the wave shows exactly one prompt, pushes nothing and leaves the picture
// empty.
TEST_F(ToolPanelTest, WaveOnAnEmptyPictureOnlySaysSo) {
    work().setPicture(Picture());
    tools().TabbedNotebook1->setCurrentIndex(1);
    clickButton(tools().Button1);
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Please input a picture"));
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_TRUE(picture().isEmpty());
}

// Positions are clamped to 0 .. maximum: 600 becomes 500 and -3 becomes 0. Lowering the maximum to
// 200 pulls 300 down to 200 in both the model and the widget, and step() at the maximum stays
// there.
TEST_F(ToolPanelTest, ProgressBarKeepsItsPositionInRange) {
    ProgressBar& bar = tools().ProgressBar1;
    bar.setPosition(600);
    EXPECT_EQ(bar.position(), 500);
    bar.setPosition(-3);
    EXPECT_EQ(bar.position(), 0);
    bar.setPosition(300);
    bar.setMaximum(200);
    EXPECT_EQ(bar.position(), 200);
    EXPECT_EQ(tools().ProgressBar1Widget->value(), 200);
    bar.step();
    EXPECT_EQ(bar.position(), 200);
    bar.setPosition(198);
    // stepWrapping goes from 198 to 199, then from 199 back to 0 instead of reaching the maximum
    // of 200.
    bar.stepWrapping();
    EXPECT_EQ(bar.position(), 199);
    bar.stepWrapping();
    EXPECT_EQ(bar.position(), 0);
    EXPECT_EQ(tools().ProgressBar1Widget->value(), 0);
}

TEST_F(ToolPanelTest, ColourSwatch) {
    tools().TabbedNotebook1->setCurrentIndex(3);
    platform.answerColour(QColor(Qt::blue));
    tools().Panel2Click();
    EXPECT_EQ(tools().markingColour(), QColor(Qt::blue));
    // A nullopt answer stands for a cancelled dialog, and the colour stays blue.
    platform.answerColour(std::nullopt);
    tools().Panel2Click();
    EXPECT_EQ(tools().markingColour(), QColor(Qt::blue));
    const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::Colour);
    ASSERT_EQ(dialogs.size(), 2u);
    // The colour dialog is opened with the swatch's current colour, here the red it starts with;
    // the recorded call carries it as the colour's name.
    EXPECT_EQ(dialogs[0].text, QColor(Qt::red).name());  // preselected: the swatch's colour
}

}  // namespace
}  // namespace pindle::test

namespace pindle::test {
namespace {

// The text tool says how it works in the status bar while it is chosen. The box's starting
// text is selected, so typing replaces it; Enter stamps like a double click, Escape drops the
// box.
TEST_F(ToolPanelTest, TextToolExplainsItselfAndTypingReplacesTheStartingText) {
    // The explanation appears only once the text tool is chosen, not on merely entering the
    // marking page.
    tools().TabbedNotebook1->setCurrentIndex(3);
    EXPECT_TRUE(form().StatusBar1->currentMessage().isEmpty());
    clickButton(tools().SpeedButton13);
    const QString explained = form().StatusBar1->currentMessage();
    EXPECT_FALSE(explained.isEmpty());

    const Picture before = picture();
    const int index = form().history().historyindex();
    // A click with the text tool opens the Memo1 box with its starting text fully selected.
    click({100, 100});
    ASSERT_TRUE(work().Memo1->isVisible());
    EXPECT_EQ(work().Memo1->textCursor().selectedText(),
              QStringLiteral("Please input text at here"));
    QTest::keyClicks(work().Memo1, QStringLiteral("Hi"));
    EXPECT_EQ(work().Memo1->toPlainText(), QStringLiteral("Hi"));
    // Escape hides the box and leaves both the picture and the history index unchanged.
    QTest::keyClick(work().Memo1, Qt::Key_Escape);
    EXPECT_FALSE(work().Memo1->isVisible());
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(form().history().historyindex(), index);

    click({100, 100});
    QTest::keyClicks(work().Memo1, QStringLiteral("Hi"));
    // Return stamps the typed text and pushes exactly one history step, as a double click would.
    QTest::keyClick(work().Memo1, Qt::Key_Return);
    EXPECT_FALSE(work().Memo1->isVisible());
    EXPECT_NE(picture(), before);
    EXPECT_EQ(form().history().historyindex(), index + 1);

    // Another tool, another page: the explanation goes.
    clickButton(tools().SpeedButton15);
    EXPECT_TRUE(form().StatusBar1->currentMessage().isEmpty());
    clickButton(tools().SpeedButton13);
    EXPECT_EQ(form().StatusBar1->currentMessage(), explained);
    // Leaving the marking page clears the explanation even while the text tool is still chosen.
    tools().TabbedNotebook1->setCurrentIndex(0);
    EXPECT_TRUE(form().StatusBar1->currentMessage().isEmpty());
}

}  // namespace
}  // namespace pindle::test

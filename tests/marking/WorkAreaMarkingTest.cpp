// The marking tools, the pointer circle and the cursors in the running work area, driven
// with real Qt mouse events; the font and colour dialogs answered by the scripted platform.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "marks/DashedLine.h"
#include "marks/PenDisc.h"
#include "marks/TextStamp.h"
#include "platform/SpeedButton.h"
#include "session/ToolSettings.h"
#include "tests/ui/UiTestSupport.h"
#include "warp/Bulge.h"
#include "workarea/marking/PenCursor.h"
#include "workarea/marking/PointerCircle.h"

namespace pindle::test {
namespace {

constexpr Colour kRed = rgb(255, 0, 0);
constexpr Colour kBlue = rgb(0, 0, 255);
const QString kMemoText = QStringLiteral("Please input text at here");

class MarkingTest : public UiTest {
  protected:
    void toPage(int page) { tools().TabbedNotebook1->setCurrentIndex(page); }

    // A pointer move over Image1 with `buttons` held.
    void move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), work().Image1->mapToGlobal(QPointF(at)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(work().Image1, &event);
    }

    // Mouse events on the text box, at box coordinates (Qt delivers them to its viewport).
    QPoint inViewport(QPoint box) {
        return box - work().Memo1->viewport()->mapTo(work().Memo1, QPoint(0, 0));
    }
    void memoEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                   QPoint box) {
        QWidget* viewport = work().Memo1->viewport();
        const QPointF at(inViewport(box));
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void memoPress(Qt::MouseButton button, QPoint box) {
        memoEvent(QEvent::MouseButtonPress, button, button, box);
    }
    void memoMove(QPoint box, Qt::MouseButtons buttons = Qt::LeftButton) {
        memoEvent(QEvent::MouseMove, Qt::NoButton, buttons, box);
    }
    void memoRelease(Qt::MouseButton button, QPoint box) {
        memoEvent(QEvent::MouseButtonRelease, button, Qt::NoButton, box);
    }
    void memoDoubleClick(QPoint box) {
        memoPress(Qt::LeftButton, box);
        memoRelease(Qt::LeftButton, box);
        memoEvent(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, box);
        memoRelease(Qt::LeftButton, box);
    }

    int undos() { return form().history().undocount(); }
    // Whether the work area shows exactly the picture over `area` (picture coordinates, the
    // picture at the surface's top-left corner), circle included.
    bool showsPicture(QRect area) {
        const QImage shown = work().ScrollBox->viewport()->grab(area).toImage();
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (rgb(c.red(), c.green(), c.blue()) !=
                    picture().pixel(area.x() + x, area.y() + y))
                    return false;
            }
        return true;
    }
    Qt::CursorShape cursor() { return work().Image1->cursor().shape(); }
};

TEST_F(MarkingTest, OneClickPenStrokeStampsOneDiscAndPushesOnce) {
    toPage(3);
    clickButton(tools().SpeedButton15);
    ASSERT_EQ(settings().marktool, 2);
    const Picture original = picture();
    click({100, 120});
    Picture expected = original;
    stampDisc(expected, 100, 120, 3, kRed);
    EXPECT_TRUE(samePicture(picture(), expected, "pen-one-click"));
    EXPECT_EQ(undos(), 1);
    EXPECT_FALSE(work().Timer1->isActive());
}

TEST_F(MarkingTest, PenStrokeShowsWhileDrawnAndUndoesInOneStep) {
    toPage(3);
    clickButton(tools().SpeedButton15);
    tools().TrackBar6->setValue(5);
    ASSERT_EQ(settings().penwidth, 5);
    const Picture original = picture();
    press(Qt::LeftButton, {50, 60});
    move({58, 62}, Qt::LeftButton);
    move({-2, 70}, Qt::LeftButton);  // off the picture: only the part inside is stamped
    // The discs follow the pointer's way, not only the places it was seen.
    Picture expected = original;
    stampDisc(expected, 50, 60, 5, kRed);
    stampStroke(expected, 50, 60, 58, 62, 5, kRed);
    stampStroke(expected, 58, 62, -2, 70, 5, kRed);
    EXPECT_TRUE(samePicture(picture(), expected, "pen-while-drawn"));
    for (int x = 0; x <= 58; ++x) EXPECT_EQ(picture().pixel(x, 62 + (58 - x) * 8 / 60), kRed) << x;
    EXPECT_EQ(undos(), 0);
    release(Qt::LeftButton, {-2, 70});
    EXPECT_TRUE(samePicture(picture(), expected, "pen-released"));
    EXPECT_EQ(undos(), 1);
    // A move without the button held draws nothing.
    move({200, 200});
    EXPECT_EQ(picture(), expected);
    form().Undo1Click();
    EXPECT_EQ(picture(), original);
}

// A stroke drawn slowly, one pixel at a time, is the disc at every position and nothing
// else.
TEST_F(MarkingTest, SlowPenStrokeIsADiscAtEveryPosition) {
    toPage(3);
    clickButton(tools().SpeedButton15);
    const Picture original = picture();
    const QPoint way[] = {{40, 40}, {41, 40}, {42, 41}, {42, 42}, {41, 43}, {40, 43}, {40, 43}};
    press(Qt::LeftButton, way[0]);
    for (const QPoint& at : way) move(at, Qt::LeftButton);
    release(Qt::LeftButton, way[6]);
    Picture expected = original;
    for (const QPoint& at : way) stampDisc(expected, at.x(), at.y(), 3, kRed);
    EXPECT_TRUE(samePicture(picture(), expected, "pen-slow"));
}

TEST_F(MarkingTest, LineIsDashedInTheMarkingColourAndUndoesInOneStep) {
    toPage(3);
    ASSERT_EQ(settings().marktool, 1);
    tools().TrackBar6->setValue(1);
    const Picture original = picture();
    press(Qt::LeftButton, {10, 10});
    EXPECT_EQ(picture(), original) << "nothing shows between press and release";
    release(Qt::LeftButton, {100, 10});
    Picture expected = original;
    drawDashedLine(expected, {10, 10}, {100, 10}, 1, kRed);
    EXPECT_TRUE(samePicture(picture(), expected, "line"));
    int red = 0, gaps = 0;
    for (int x = 10; x <= 100; ++x) (picture().pixel(x, 10) == kRed ? red : gaps)++;
    EXPECT_GT(red, 40);
    EXPECT_GT(gaps, 10);
    EXPECT_EQ(undos(), 1);
    form().Undo1Click();
    EXPECT_EQ(picture(), original);
}

TEST_F(MarkingTest, LineTakesTheSwatchColourAtThePress) {
    toPage(3);
    platform.answerColour(QColor(0, 0, 255));
    tools().Panel2Click();
    const Picture original = picture();
    press(Qt::LeftButton, {20, 300});
    release(Qt::LeftButton, {400, 50});
    Picture expected = original;
    drawDashedLine(expected, {20, 300}, {400, 50}, 3, kBlue);
    EXPECT_TRUE(samePicture(picture(), expected, "blue-line"));
}

TEST_F(MarkingTest, MarkingToolsDoNothingOnOtherPages) {
    for (SpeedButton* tool :
         {tools().SpeedButton14, tools().SpeedButton15, tools().SpeedButton13}) {
        toPage(3);
        clickButton(tool);
        const int chosen = settings().marktool;
        SCOPED_TRACE(chosen);
        toPage(2);
        const Picture before = picture();
        const int pushed = undos();
        press(Qt::LeftButton, {100, 100});
        move({120, 110}, Qt::LeftButton);
        release(Qt::LeftButton, {120, 110});
        EXPECT_EQ(picture(), before);
        EXPECT_EQ(undos(), pushed);
        EXPECT_FALSE(work().Memo1->isVisible());
        // On the deform page a click bulges, and marks nothing.
        toPage(0);
        const Picture unbulged = picture();
        click({300, 200});
        Picture bulged = unbulged;
        NoProgress none;
        Sphericalpengzhang(unbulged, 300, 200, 100, 30, none).commitInto(bulged);
        EXPECT_TRUE(samePicture(picture(), bulged, "bulge-not-mark"));
        EXPECT_FALSE(work().Memo1->isVisible());
    }
}

TEST_F(MarkingTest, CursorsPerPageAndTool) {
    EXPECT_EQ(cursor(), Qt::ArrowCursor);
    toPage(3);
    EXPECT_EQ(cursor(), Qt::CrossCursor);
    clickButton(tools().SpeedButton15);
    EXPECT_EQ(cursor(), Qt::BitmapCursor);
    EXPECT_EQ(work().Image1->cursor().hotSpot(), kPenCursorHotSpot);
    clickButton(tools().SpeedButton13);
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
    clickButton(tools().SpeedButton14);
    EXPECT_EQ(cursor(), Qt::CrossCursor);
    toPage(2);
    EXPECT_EQ(cursor(), Qt::ArrowCursor);
    toPage(3);
    EXPECT_EQ(cursor(), Qt::CrossCursor) << "entering the page selects the line";
    clickButton(tools().SpeedButton13);
    settings().marktool = 0;
    work().setsigncursor();
    EXPECT_EQ(cursor(), Qt::IBeamCursor) << "no tool leaves the cursor";
    toPage(1);
    EXPECT_EQ(cursor(), Qt::ArrowCursor);
}

TEST_F(MarkingTest, TextToolPlacesTheBox) {
    QTextEdit* memo = work().Memo1;
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->size(), QSize(225, 73));
    EXPECT_EQ(memo->font().pixelSize(), 21);
    EXPECT_EQ(memo->toolTip(), QStringLiteral("右键编辑字体,双击确定"));
    EXPECT_EQ(work().memoFontColour(), QColor(Qt::red));
    toPage(3);
    clickButton(tools().SpeedButton13);
    const Picture original = picture();
    click({40, 50});
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->pos(), work().Image1->pos() + QPoint(40, 50));
    EXPECT_EQ(work().Label1->pos(), memo->pos());
    EXPECT_EQ(memo->toPlainText(), kMemoText);
    memo->setPlainText(QStringLiteral("typed"));
    click({300, 120});
    EXPECT_EQ(memo->pos(), work().Image1->pos() + QPoint(300, 120));
    EXPECT_EQ(memo->toPlainText(), kMemoText) << "each press resets the text";
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(undos(), 0) << "the text tool's release does nothing";
}

TEST_F(MarkingTest, BoxMovesByItsTopLeftCornerAndResizesByItsBottomRight) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 100});
    QTextEdit* memo = work().Memo1;
    ASSERT_LT(inViewport({3, 3}).x(), 3) << "the corner lies on the box's viewport";
    ASSERT_GE(inViewport({3, 3}).x(), 0);
    const QPoint start = memo->pos();

    memoMove({3, 3}, Qt::NoButton);
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::SizeAllCursor);
    memoMove({220, 68}, Qt::NoButton);
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::SizeFDiagCursor);
    memoMove({100, 30}, Qt::NoButton);
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::IBeamCursor);

    // Move: the grab point stays under the pointer, the label follows.
    memoPress(Qt::LeftButton, {3, 3});
    memoMove({23, 43});
    EXPECT_EQ(memo->pos(), start + QPoint(20, 40));
    EXPECT_EQ(work().Label1->pos(), memo->pos());
    memoRelease(Qt::LeftButton, {3, 3});
    memoMove({13, 13});
    EXPECT_EQ(memo->pos(), start + QPoint(20, 40)) << "the release ends the move";

    // Resize: applied at the release, never below 15 x 15.
    memoPress(Qt::LeftButton, {220, 68});
    memoMove({260, 90});
    EXPECT_EQ(memo->size(), QSize(225, 73)) << "no live resize";
    memoRelease(Qt::LeftButton, {260, 90});
    EXPECT_EQ(memo->size(), QSize(265, 95));
    memoPress(Qt::LeftButton, {260, 90});
    memoRelease(Qt::LeftButton, {-400, -300});
    EXPECT_EQ(memo->size(), QSize(15, 15));
    EXPECT_EQ(undos(), 0);
}

// The corners are the box's, frame included: Qt sends the events on the frame to the box
// itself, not to its viewport.
TEST_F(MarkingTest, BoxCornersReactOnTheFrameToo) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 100});
    QTextEdit* memo = work().Memo1;
    ASSERT_GT(memo->frameWidth(), 0);
    auto frameEvent = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                          QPoint box) {
        QMouseEvent event(type, QPointF(box), memo->mapToGlobal(QPointF(box)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(memo, &event);
    };
    const QPoint start = memo->pos();
    const QPoint corner(0, 0);  // on the frame, outside the viewport
    ASSERT_FALSE(memo->viewport()->geometry().contains(corner));

    frameEvent(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corner);
    EXPECT_EQ(memo->cursor().shape(), Qt::SizeAllCursor);
    frameEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, corner);
    frameEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {30, 10});
    EXPECT_EQ(memo->pos(), start + QPoint(30, 10));
    frameEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {30, 10});

    const QPoint bottomRight(memo->width() - 1, memo->height() - 1);
    ASSERT_FALSE(memo->viewport()->geometry().contains(bottomRight));
    frameEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, bottomRight);
    frameEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
               bottomRight + QPoint(40, 20));
    EXPECT_EQ(memo->size(), QSize(225 + 40, 73 + 20));
}

// Pressing a corner moves or resizes the box; the text inside keeps its cursor and selection.
TEST_F(MarkingTest, CornerPressesDoNotTouchTheText) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 100});
    QTextEdit* memo = work().Memo1;
    memo->selectAll();
    const QTextCursor before = memo->textCursor();
    ASSERT_TRUE(before.hasSelection());

    memoPress(Qt::LeftButton, {3, 3});
    memoMove({13, 8});
    memoRelease(Qt::LeftButton, {13, 8});
    memoPress(Qt::LeftButton, {220, 68});
    memoMove({200, 60});
    memoRelease(Qt::LeftButton, {200, 60});

    EXPECT_EQ(memo->textCursor().selectionStart(), before.selectionStart());
    EXPECT_EQ(memo->textCursor().selectionEnd(), before.selectionEnd());
    EXPECT_EQ(memo->toPlainText(), kMemoText);
    // A press inside the text is the text's own: it places the text cursor.
    memoPress(Qt::LeftButton, {100, 30});
    memoRelease(Qt::LeftButton, {100, 30});
    EXPECT_FALSE(memo->textCursor().hasSelection());
}

// The box lies over the picture like a window of its own: the pointer circle goes under it.
TEST_F(MarkingTest, BoxCoversThePointerCircle) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 100});
    QWidget* surface = work().ScrollBox->viewport();
    const QRect box = work().Memo1->geometry();
    QApplication::processEvents();
    const QImage without = surface->grab(box).toImage();
    // A circle whose outline runs through the middle of the box.
    work().pointerCircle->placecircle(box.center().x(), box.top() - 50, 80);
    work().pointerCircle->drawcircle();
    ASSERT_TRUE(work().pointerCircle->drawnSquare().intersects(box));
    EXPECT_EQ(surface->grab(box).toImage(), without);
    // Beside the box the circle shows.
    const QRect beside = work().pointerCircle->drawnSquare().adjusted(0, 0, 0, -60);
    EXPECT_NE(surface->grab(beside).toImage(),
              work().Image1->grab(beside.translated(-work().Image1->pos())).toImage());
}

// On a picture larger than the window the box scrolls with the picture, and the stamp
// lands where the box is on the picture.
TEST_F(MarkingTest, BoxScrollsWithThePicture) {
    work().setPicture(Picture(2000, 1500));
    form().resetHistory();
    QApplication::processEvents();
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 80});
    QScrollBar* across = work().ScrollBox->horizontalScrollBar();
    QScrollBar* down = work().ScrollBox->verticalScrollBar();
    ASSERT_GT(across->maximum(), 100);
    ASSERT_GT(down->maximum(), 100);
    across->setValue(60);
    down->setValue(30);
    EXPECT_EQ(work().Image1->pos(), QPoint(-60, -30));
    EXPECT_EQ(work().Memo1->pos(), work().Image1->pos() + QPoint(100, 80));
    EXPECT_EQ(work().Label1->pos(), work().Memo1->pos());
    // The circle is placed in the same coordinates.
    toPage(0);
    move({300, 200});
    EXPECT_EQ(work().pointerCircle->square().topLeft(), QPoint(300 - 60 - 100, 200 - 30 - 100));
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({100, 80});
    across->setValue(0);
    const Picture original = picture();
    const QFont font = work().Memo1->font();
    memoDoubleClick({100, 30});
    Picture expected = original;
    stampText(expected, kMemoText, font, Qt::red, textLabelSize(kMemoText, font), 100, 80);
    EXPECT_TRUE(samePicture(picture(), expected, "stamp-scrolled"));
}

// Qt pairs two quick presses on different controls of the window into a double click. A
// press on the picture and a second one on the box it has just placed there are two first
// presses: nothing is stamped, and the box's press is its own (in its corner it starts a
// move). The other way round, the picture's double-click event is its first press, with its
// click.
TEST_F(MarkingTest, DoubleClickSpanningPictureAndBoxIsTwoFirstPresses) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    const Picture original = picture();
    click({40, 50});
    QTextEdit* memo = work().Memo1;
    const QPoint placed = memo->pos();
    memoEvent(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {3, 3});
    memoMove({13, 23});
    memoRelease(Qt::LeftButton, {13, 23});
    EXPECT_EQ(picture(), original) << "nothing stamped";
    EXPECT_EQ(undos(), 0);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->pos(), placed + QPoint(10, 20)) << "the box's press started a move";

    // Two presses on the box are its double click.
    memoDoubleClick({100, 30});
    EXPECT_NE(picture(), original);
    EXPECT_EQ(undos(), 1);

    // A press on the box, then a quick one on the picture: the picture's is a first press,
    // so its release clicks and the deform page bulges.
    click({200, 150});
    toPage(0);
    const Picture unbulged = picture();
    memoPress(Qt::LeftButton, {50, 30});
    memoRelease(Qt::LeftButton, {50, 30});
    QTest::mouseDClick(work().Image1, Qt::LeftButton, Qt::NoModifier, {300, 200});
    release(Qt::LeftButton, {300, 200});
    Picture bulged = unbulged;
    NoProgress none;
    Sphericalpengzhang(unbulged, 300, 200, 100, 30, none).commitInto(bulged);
    EXPECT_TRUE(samePicture(picture(), bulged, "double-click-after-box"));
    EXPECT_EQ(undos(), 2);
}

TEST_F(MarkingTest, StampWithoutTypingStampsTheHint) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({30, 40});
    const Picture original = picture();
    const QFont font = work().Memo1->font();
    memoDoubleClick({100, 30});
    Picture expected = original;
    stampText(expected, kMemoText, font, Qt::red, textLabelSize(kMemoText, font), 30, 40);
    EXPECT_NE(expected, original);
    EXPECT_TRUE(samePicture(picture(), expected, "stamp-hint"));
    EXPECT_FALSE(work().Memo1->isVisible());
    EXPECT_FALSE(work().Label1->isVisible());
    EXPECT_EQ(undos(), 1);
    form().Undo1Click();
    EXPECT_EQ(picture(), original);
}

// At another view scale the box shows its text over the reduced or enlarged picture; the
// stamped text is as large in the picture as it looked there.
TEST_F(MarkingTest, TextAtAnotherViewScaleIsStampedAsTheBoxShowedIt) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    work().setViewScale(0.5);
    click({30, 40});
    QFont shown(QStringLiteral("Sans Serif"));
    shown.setPixelSize(20);
    work().Memo1->setFont(shown);
    work().Memo1->setPlainText(QStringLiteral("Ab"));
    const QPoint at = work().Image1->toPicture(work().Memo1->pos() - work().Image1->pos());
    const Picture original = picture();
    memoDoubleClick({100, 30});
    QFont inPicture = shown;
    inPicture.setPixelSize(40);
    Picture expected = original;
    stampText(expected, QStringLiteral("Ab"), inPicture, Qt::red,
              textLabelSize(QStringLiteral("Ab"), inPicture), at.x(), at.y());
    EXPECT_TRUE(samePicture(picture(), expected, "stamp-scaled"));
}

TEST_F(MarkingTest, FontDialogColourIsStampedExactly) {
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({20, 200});
    QFont chosen(QStringLiteral("Sans Serif"));
    chosen.setPixelSize(34);
    chosen.setBold(true);
    platform.answerFont(Platform::FontChoice{chosen, QColor(0, 0, 255)});
    memoPress(Qt::RightButton, {50, 30});
    memoRelease(Qt::RightButton, {50, 30});
    ASSERT_EQ(platform.callsOf(ScriptedPlatform::Kind::Font).size(), 1u);
    EXPECT_EQ(work().memoFontColour(), QColor(0, 0, 255));
    EXPECT_EQ(work().Memo1->font().pixelSize(), 34);
    EXPECT_EQ(tools().markingColour(), QColor(Qt::red)) << "the marking colour stays";

    work().Memo1->setPlainText(QStringLiteral("Blue\nline two"));
    const Picture original = picture();
    memoDoubleClick({100, 30});
    int blue = 0;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (picture().pixel(x, y) != original.pixel(x, y)) {
                ASSERT_EQ(picture().pixel(x, y), kBlue) << x << "," << y;
                ++blue;
            }
    EXPECT_GT(blue, 100);
    EXPECT_EQ(undos(), 1);

    // A cancelled font dialog changes nothing.
    platform.answerFont(std::nullopt);
    memoPress(Qt::RightButton, {50, 30});
    EXPECT_EQ(work().memoFontColour(), QColor(0, 0, 255));
}

TEST_F(MarkingTest, SwatchSetsTheBoxColourConfirmedOrNot) {
    platform.answerFont(Platform::FontChoice{work().Memo1->font(), QColor(0, 0, 255)});
    toPage(3);
    clickButton(tools().SpeedButton13);
    click({20, 20});
    memoPress(Qt::RightButton, {50, 30});
    ASSERT_EQ(work().memoFontColour(), QColor(0, 0, 255));
    platform.answerColour(std::nullopt);
    tools().Panel2Click();
    EXPECT_EQ(work().memoFontColour(), QColor(Qt::red));
    platform.answerColour(QColor(0, 128, 0));
    tools().Panel2Click();
    EXPECT_EQ(tools().markingColour(), QColor(0, 128, 0));
    EXPECT_EQ(work().memoFontColour(), QColor(0, 128, 0));
}

TEST_F(MarkingTest, CircleFollowsThePointerOnTheDeformAndTwistPages) {
    PointerCircle& circle = *work().pointerCircle;
    ASSERT_EQ(work().Image1->pos(), QPoint(0, 0));
    EXPECT_EQ(circle.circleleft, -200);
    move({3, 3});
    EXPECT_TRUE(circle.circleShown());
    EXPECT_EQ(circle.square(), QRect(QPoint(-97, -97), QPoint(102, 102)));
    EXPECT_EQ(circle.circlearcx, -97);
    EXPECT_EQ(circle.circlearcy, 103);
    move({2, 100});
    EXPECT_FALSE(circle.circleShown());
    EXPECT_EQ(circle.circleleft, -97) << "the fields keep the circle drawn last";
    move({602, 466});
    EXPECT_TRUE(circle.circleShown());
    EXPECT_EQ(circle.circleleft, 502);
    // With the button held the circle still follows.
    press(Qt::LeftButton, {300, 200});
    move({310, 205}, Qt::LeftButton);
    EXPECT_EQ(circle.circleleft, 210);
    release(Qt::LeftButton, {310, 205});
    // A radius change: the next circle has the new radius.
    tools().TrackBar1->setValue(200);
    move({300, 200});
    EXPECT_EQ(circle.square(), QRect(100, 0, 400, 400));
    toPage(1);
    move({300, 200});
    EXPECT_EQ(circle.square(), QRect(200, 100, 200, 200)) << "the twist page's radius";
    for (int page : {2, 3}) {
        toPage(page);
        move({300, 200});
        EXPECT_FALSE(circle.circleShown()) << page;
    }
    EXPECT_EQ(undos(), 1);
}

// An edit paints the picture over the circle where it changes it; the next move draws the
// circle again.
TEST_F(MarkingTest, EditsPaintOverTheCircleUntilTheNextMove) {
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a click's bulge",
         [this] {
             click({300, 200});
         }},
        {"a tick while held",
         [this] {
             press(Qt::LeftButton, {300, 200});
             tick();
         }},
        {"undo", [this] { form().Undo1Click(); }},
    };
    const QRect disc(200, 100, 200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move({300, 200});
        ASSERT_FALSE(showsPicture(disc)) << "the circle shows";
        c.edit();
        EXPECT_TRUE(showsPicture(disc));
        move({300, 200}, work().Timer1->isActive() ? Qt::LeftButton : Qt::NoButton);
        EXPECT_FALSE(showsPicture(disc)) << "the move draws it again";
        if (work().Timer1->isActive()) release(Qt::LeftButton, {300, 200});
    }
}

}  // namespace
}  // namespace pindle::test

// The picture's mouse handlers and the repeat timer, driven with real Qt mouse events, and
// the effect each tool selection applies.
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QPaintEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <set>

#include "platform/SpeedButton.h"
#include "session/PointerEffects.h"
#include "session/ToolSettings.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/EffectButtons.h"
#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Smear.h"
#include "warp/Twirl.h"
#include "warp/Vertical.h"

namespace pindle::test {
namespace {

using DispatchTest = UiTest;
using Effect = WarpDestination (*)(const Picture&, int, int, int, int, ProgressSink&);

Picture applied(Picture p, Effect effect, QPoint at, int r, int h, int times = 1) {
    NoProgress none;
    for (int i = 0; i < times; ++i) effect(p, at.x(), at.y(), r, h, none).commitInto(p);
    return p;
}

// Press, some ticks while held, release: how often the bulge is applied and that the
// release pushes once, whether anything changed or not.
TEST_F(DispatchTest, PressTicksAndReleaseOnTheDeformPage) {
    struct Case {
        const char* name;
        int ticks;
        QPoint releaseAt;
        int applications;
    };
    const QPoint at(300, 200);
    const Case cases[] = {
        {"quick click inside", 0, at, 1},
        {"two ticks, release inside", 2, {310, 190}, 3},
        {"one tick, release left of the picture", 1, {-5, 100}, 1},
        {"one tick, release right of the picture", 1, {700, 100}, 1},
        {"no tick, release below the picture", 0, {300, 480}, 0},
    };
    const Picture original = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work().setPicture(original);
        form().resetHistory();
        press(Qt::LeftButton, at);
        EXPECT_TRUE(work().Timer1->isActive());
        EXPECT_EQ(settings().clickx, at.x());
        EXPECT_EQ(settings().clicky, at.y());
        for (int i = 0; i < c.ticks; ++i) tick();
        release(Qt::LeftButton, c.releaseAt);
        EXPECT_FALSE(work().Timer1->isActive());
        EXPECT_TRUE(samePicture(picture(),
                                applied(original, Sphericalpengzhang, at, 100, 30, c.applications),
                                "press-ticks-release"));
        EXPECT_EQ(form().history().historyindex(), 2);
        EXPECT_EQ(form().history().undocount(), 1);
    }
}

TEST_F(DispatchTest, RightButtonRecordsThePointAndStartsNothing) {
    const Picture original = picture();
    press(Qt::RightButton, {100, 120});
    EXPECT_EQ(settings().clickx, 100);
    EXPECT_EQ(settings().clicky, 120);
    EXPECT_FALSE(work().Timer1->isActive());
    release(Qt::RightButton, {100, 120});
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(form().history().undocount(), 0);
    EXPECT_FALSE(form().Undo1->isEnabled());
}

// A right press while the left button is held moves the point the later applications use,
// and does not move the running timer's next tick; releasing it stops the timer.
TEST_F(DispatchTest, RightPressWhileLeftHeldMovesThePoint) {
    const Picture original = picture();
    const QPoint a(200, 200), b(420, 150);
    press(Qt::LeftButton, a);
    tick();
    // Time passes (without events); a restarted timer would have its full second again.
    QThread::msleep(200);
    press(Qt::RightButton, b);
    EXPECT_EQ(settings().clickx, b.x());
    EXPECT_EQ(settings().clicky, b.y());
    EXPECT_TRUE(work().Timer1->isActive());
    EXPECT_LE(work().Timer1->remainingTime(), 900);
    release(Qt::RightButton, b);
    EXPECT_FALSE(work().Timer1->isActive());
    EXPECT_EQ(form().history().undocount(), 0);
    release(Qt::LeftButton, b);
    Picture expected = applied(original, Sphericalpengzhang, a, 100, 30);
    expected = applied(expected, Sphericalpengzhang, b, 100, 30);
    EXPECT_TRUE(samePicture(picture(), expected, "right-press-while-left-held"));
    EXPECT_EQ(form().history().undocount(), 1);
}

// Press, release, double-click, release: one application (the first click), two pushes,
// and the second press starts the timer again until its release.
TEST_F(DispatchTest, DoubleClickAppliesOnceAndPushesTwice) {
    const Picture original = picture();
    const QPoint at(250, 260);
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    QTest::mouseDClick(work().Image1, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(work().Timer1->isActive());
    release(Qt::LeftButton, at);
    EXPECT_FALSE(work().Timer1->isActive());
    EXPECT_TRUE(
        samePicture(picture(), applied(original, Sphericalpengzhang, at, 100, 30), "double-click"));
    EXPECT_EQ(form().history().historyindex(), 3);
    EXPECT_EQ(form().history().undocount(), 2);
}

TEST_F(DispatchTest, SmearRunsOnceOnReleaseWithoutTimer) {
    tools().TabbedNotebook1->setCurrentIndex(1);
    clickButton(tools().SpeedButton3);
    ASSERT_TRUE(settings().smearon);
    ASSERT_EQ(tools().TrackBar3->value(), 50);
    const Picture original = picture();

    press(Qt::LeftButton, {200, 200});
    EXPECT_FALSE(work().Timer1->isActive());
    release(Qt::LeftButton, {240, 230});
    Picture expected = original;
    NoProgress none;
    tumopic(expected, 200, 200, 240, 230, 50, none).destination.commitInto(expected);
    EXPECT_TRUE(samePicture(picture(), expected, "smear"));
    EXPECT_EQ(form().history().undocount(), 1);
    EXPECT_EQ(tools().ProgressBar1.position(), 0);

    // A release at the press point changes nothing but still pushes.
    click({300, 300});
    EXPECT_EQ(picture(), expected);
    EXPECT_EQ(form().history().undocount(), 2);
}

// On the sketch and marking pages a held button applies no effect, however many ticks come;
// the release stops the timer. (On the marking page the release ends the marking tool's
// stroke, which is its own edit.)
TEST_F(DispatchTest, SketchAndMarkingPagesApplyNoEffect) {
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        tools().TabbedNotebook1->setCurrentIndex(page);
        const Picture before = picture();
        const int pushes = form().history().undocount();
        press(Qt::LeftButton, {300, 200});
        EXPECT_TRUE(work().Timer1->isActive());
        tick();
        tick();
        tick();
        EXPECT_EQ(picture(), before);
        release(Qt::LeftButton, {300, 200});
        EXPECT_FALSE(work().Timer1->isActive());
        if (page == 2) {
            EXPECT_EQ(picture(), before);
            EXPECT_EQ(form().history().undocount(), pushes);
        }
    }
}

// Each selection of the tool panel, made with the mouse, and the effect a click applies.
TEST_F(DispatchTest, ToolSelectionChoosesTheEffect) {
    struct Case {
        const char* name;
        std::function<void()> select;
        Effect effect;
        int radius, depth;
    };
    const Case cases[] = {
        {"bulge", [] {}, Sphericalpengzhang, 100, 30},
        {"pinch", [this] { clickButton(tools().SpeedButton2); }, Sphericalshousuo, 100, 30},
        {"vertical expand",
         [this] {
             clickButton(tools().RadioButton2);
             clickButton(tools().SpeedButton1);
         },
         Verticalpengzhang, 100, 30},
        {"vertical shrink",
         [this] {
             clickButton(tools().RadioButton2);
             clickButton(tools().SpeedButton2);
         },
         Verticalshousuo, 100, 30},
        {"horizontal expand, radius 150",
         [this] {
             clickButton(tools().RadioButton3);
             tools().TrackBar1->setValue(150);
         },
         Horizontalpengzhang, 150, 50},
        {"horizontal shrink",
         [this] {
             clickButton(tools().RadioButton3);
             clickButton(tools().SpeedButton2);
         },
         Horizontalshousuo, 100, 30},
        {"twirl right", [this] { tools().TabbedNotebook1->setCurrentIndex(1); }, Sphericalyouxuan,
         100, 10},
        {"twirl left",
         [this] {
             tools().TabbedNotebook1->setCurrentIndex(1);
             clickButton(tools().SpeedButton12);
         },
         Sphericalzuoxuan, 100, 10},
    };
    const QPoint at(300, 220);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        program = std::make_unique<PindleApplication>(platform);
        program->start();
        const Picture original = picture();
        c.select();
        click(at);
        EXPECT_TRUE(
            samePicture(picture(), applied(original, c.effect, at, c.radius, c.depth), c.name));
        EXPECT_EQ(settings().warpradius, c.radius);
        EXPECT_EQ(settings().warpdepth, c.depth);
        EXPECT_EQ(tools().ProgressBar1.position(), 0);
        EXPECT_EQ(form().history().undocount(), 1);
    }
}

struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// On a large picture an edit repaints the box it changed, and what is drawn is the picture.
TEST_F(DispatchTest, AClickRepaintsOnlyTheChangedBox) {
    Picture large(6000, 4000);
    for (int y = 0; y < 4000; y += 7)
        for (int x = 0; x < 6000; x += 5) large.setPixel(x, y, rgb(x % 256, y % 256, 90));
    work().setPicture(large);
    form().resetHistory();
    QApplication::processEvents();
    PaintRecorder recorder;
    work().Image1->installEventFilter(&recorder);
    click({300, 200});
    QApplication::processEvents();
    work().Image1->removeEventFilter(&recorder);
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(QRect(200, 100, 201, 201).contains(recorder.painted.boundingRect()))
        << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y() << " "
        << recorder.painted.boundingRect().width() << "x"
        << recorder.painted.boundingRect().height();

    const QImage shown = work().Image1->grab(QRect(150, 50, 300, 300)).toImage();
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 300; x += 3) {
            const QColor c = shown.pixelColor(x, y);
            ASSERT_EQ(rgb(c.red(), c.green(), c.blue()), picture().pixel(150 + x, 50 + y))
                << x << "," << y;
        }
}

// The mouse's effects name effects of the table, give each of its numbers, and no two share a
// selection.
TEST(PointerEffects, NameTheTablesEffectsAndGiveEveryNumber) {
    std::set<std::pair<int, int>> selections;
    for (const PointerEffect& pointer : pointerEffects()) {
        SCOPED_TRACE(pointer.name);
        const pindle::Effect* effect = findEffect(pointer.name);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(pointer.inputs.size(), effect->arguments.size());
        EXPECT_TRUE(selections.insert({pointer.effectfamily, pointer.effecttype}).second);
    }
}

// An effect with a button of its own: the button is laid out at the page's free place and
// chooses it, and a click then applies it under any deform family. The table here stands for
// a new effect's entry (the bulge again, under an effecttype of its own).
TEST_F(DispatchTest, AnEffectWithItsOwnButtonIsChosenAndApplied) {
    using enum PointerInput;
    const std::vector<PointerEffect> table = {
        {"pinch", Spherical, Pinch, {PressX, PressY, TrackBar1, TrackBar2}},
        {"bulge", Spherical, 6, {PressX, PressY, TrackBar1, TrackBar2}, "bulge"},
        {"twirlleft", Spherical, 7, {PressX, PressY, TrackBar3, TrackBar4}, "twirl_left"},
    };
    QWidget page;
    QButtonGroup group;
    const QPoint places[] = {{8, 36}, {56, 36}};
    const PointerEffect* chosen = nullptr;
    const std::vector<SpeedButton*> buttons =
        addEffectButtons(&page, DeformPage, &group, places, table,
                         [&](const PointerEffect& pointer) { chosen = &pointer; });
    ASSERT_EQ(buttons.size(), 1u);  // the twist page's effect is not the deform page's
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("SpeedButton_bulge"));
    EXPECT_EQ(buttons[0]->pos(), places[0]);
    EXPECT_TRUE(buttons[0]->isCheckable());
    // Every picture of resources/buttons/ is built in, the fixed buttons' and the new ones'.
    for (const char* glyph : {"bulge", "pinch", "twirl_right", "twirl_left", "smear", "line"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/pindle/buttons/%1.png").arg(glyph))) << glyph;
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_EQ(chosen, &table[1]);

    Session session;
    session.setPicture(Picture(64, 48));
    session.enterPage(DeformPage);
    session.chooseEffectFamily(Vertical);
    session.chooseEffectType(chosen->effecttype);
    const std::optional<Edit> edit = clickEdit(session, 30, 20, table);
    ASSERT_TRUE(edit);
    const auto& effect = std::get<EffectEdit>(edit->action);
    EXPECT_STREQ(effect.effect->name, "bulge");
    EXPECT_EQ(effect.arguments,
              (std::vector<int>{30, 20, session.trackBar(1), session.trackBar(2)}));

    // No room left on the page: the table is at fault, not the user.
    EXPECT_THROW(addEffectButtons(&page, DeformPage, &group, std::span(places, 0), table,
                                  [](const PointerEffect&) {}),
                 std::logic_error);
}

}  // namespace
}  // namespace pindle::test

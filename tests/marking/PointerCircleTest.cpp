// The pointer circle: the fields it records, where it draws, and that erasing leaves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <array>

#include "workarea/marking/PointerCircle.h"

namespace pindle {
namespace {

// A window holding a grey 605 x 469 picture at (0, 0), with the circle over it.
struct CircleWindow {
    CircleWindow() : picture(&window) {
        window.resize(615, 504);
        QPixmap pixmap(605, 469);
        pixmap.fill(QColor(200, 210, 220));
        picture.setPixmap(pixmap);
        picture.setGeometry(0, 0, 605, 469);
        circle = new PointerCircle(&window);
    }

    // The circle steps of a pointer move to (x, y) on the picture.
    void move(int x, int y, int radius) {
        circle->erasecircle();
        if (pointerCircleShown(x, y, 605, 469)) {
            circle->placecircle(x + picture.x(), y + picture.y(), radius);
            circle->drawcircle();
        }
    }

    std::array<int, 6> fields() const {
        return {circle->circleleft,   circle->circletop,  circle->circleright,
                circle->circlebottom, circle->circlearcx, circle->circlearcy};
    }

    // What the window shows, as painted into its backing store step by step.
    QImage onScreen() {
        QApplication::processEvents();
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // What it shows when painted whole.
    QImage painted() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget window;
    QLabel picture;
    PointerCircle* circle;
};

TEST(PointerCircle, ShownOnlyThreePixelsInside) {
    struct Case {
        int x, y;
        bool shown;
    };
    for (Case c :
         {Case{3, 3, true}, Case{2, 100, false}, Case{603, 100, false}, Case{602, 466, true},
          Case{100, 2, false}, Case{100, 467, false}, Case{-5, 100, false}, Case{300, 200, true}}) {
        EXPECT_EQ(pointerCircleShown(c.x, c.y, 605, 469), c.shown) << c.x << "," << c.y;
    }
}

TEST(PointerCircle, FieldsFollowThePointer) {
    CircleWindow w;
    EXPECT_EQ(w.fields(), (std::array<int, 6>{-200, -200, -200, -200, -200, -200}));
    struct Case {
        int x, y;
        bool shown;
        std::array<int, 6> fields;
    };
    const std::array<int, 6> atCorner{-97, -97, 103, 103, -97, 103};
    const std::array<int, 6> atFar{502, 366, 702, 566, 502, 566};
    for (const Case& c : {Case{3, 3, true, atCorner}, Case{2, 100, false, atCorner},
                          Case{603, 100, false, atCorner}, Case{602, 466, true, atFar}}) {
        w.move(c.x, c.y, 100);
        EXPECT_EQ(w.circle->circleShown(), c.shown) << c.x << "," << c.y;
        EXPECT_EQ(w.fields(), c.fields) << c.x << "," << c.y;
    }
}

TEST(PointerCircle, OutlineInscribedInTheSquare) {
    CircleWindow w;
    w.move(300, 200, 100);
    const QImage image = w.painted();
    int left = 1000, right = -1, top = 1000, bottom = -1, count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                ++count;
            }
    EXPECT_EQ(left, 200);
    EXPECT_EQ(right, 399);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, 299);
    // A one-pixel outline, not filled: about the circumference.
    EXPECT_GT(count, 500);
    EXPECT_LT(count, 700);
    EXPECT_EQ(image.pixel(300, 200), qRgb(200, 210, 220));
    // The circle is cut off at the window's edge, not at the picture's.
    w.move(602, 466, 100);
    const QImage nearBorder = w.painted();
    int beyond = 0;
    for (int y = 0; y < nearBorder.height(); ++y)
        for (int x = 605; x < nearBorder.width(); ++x)
            beyond += nearBorder.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GE(beyond, 8) << "over the window beyond the picture";
}

TEST(PointerCircle, LetsTheMouseThrough) {
    CircleWindow w;
    w.move(300, 200, 100);
    EXPECT_EQ(w.window.childAt(300, 100), &w.picture);
    EXPECT_TRUE(w.circle->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Drawn step by step on the screen, a sequence of moves (with a radius change between two
// of them) leaves exactly what a fresh paint of the last circle shows: nothing of the
// earlier circles is left.
TEST(PointerCircle, ErasingLeavesNoTrace) {
    CircleWindow w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QImage clean = w.onScreen();
    w.move(300, 200, 100);
    const QImage first = w.onScreen();
    EXPECT_NE(first, clean);
    EXPECT_EQ(first, w.painted());
    // The radius slider moves from 100 to 200, then the pointer moves.
    w.move(310, 205, 200);
    EXPECT_EQ(w.onScreen(), w.painted());
    for (int x = 320; x < 340; x += 3) w.move(x, 210, 37);
    EXPECT_EQ(w.onScreen(), w.painted());
    // Near the border a move only erases.
    w.move(1, 100, 37);
    EXPECT_FALSE(w.circle->circleShown());
    EXPECT_EQ(w.onScreen(), clean);
}

// A picture painted anew over part of the circle hides that part; the rest stays, and the
// next circle is whole again.
TEST(PointerCircle, PaintedOverPartStaysHiddenUntilDrawnAgain) {
    CircleWindow w;
    const auto blackColumns = [&w] {
        const QImage image = w.painted();
        int left = 1000, right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0))
                    left = std::min(left, x), right = std::max(right, x);
        return std::pair(left, right);
    };
    struct Case {
        QRect area;
        int left, right;  // the black columns left, -1 when none
    };
    for (const Case& c :
         {Case{QRect(300, 0, 400, 600), 200, 299}, Case{QRect(0, 0, 615, 504), 1000, -1},
          Case{QRect(0, 0, 10, 10), 200, 399}}) {
        w.move(300, 200, 100);
        w.circle->paintedOver(c.area);
        EXPECT_EQ(blackColumns(), std::pair(c.left, c.right))
            << c.area.x() << "," << c.area.width();
        EXPECT_TRUE(w.circle->circleShown());
        w.move(300, 200, 100);
        EXPECT_EQ(blackColumns(), std::pair(200, 399));
    }
}

}  // namespace
}  // namespace pindle

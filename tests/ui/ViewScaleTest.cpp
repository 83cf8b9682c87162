// The view scale: the picture shown smaller or larger, never changed by it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "files/QtPicture.h"
#include "platform/SpeedButton.h"
#include "tests/ui/UiTestSupport.h"
#include "workarea/PictureImage.h"

namespace pindle::test {
namespace {

using ViewScaleTest = UiTest;

Picture pattern(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, rgb((x * 37 + y) & 255, (y * 11) & 255, (x ^ y) & 255));
    return p;
}

// An effect or a mark at a picture pixel is the same whatever the view scale: the pointer's
// place on the view is taken back to the pixel under it.
TEST_F(ViewScaleTest, EditsAtAnyViewScaleAreTheSameAsAtOneToOne) {
    struct Case {
        const char* what;
        int page;
    };
    const Case cases[] = {{"bulge", 0}, {"twirl", 1}, {"pen", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools().TabbedNotebook1->setCurrentIndex(c.page);
        if (c.page == 3) clickButton(tools().SpeedButton15);
        const Picture before = picture();
        for (double scale : {0.25, 1.0 / 3, 1.5, 3.0}) {
            SCOPED_TRACE(scale);
            work().setViewScale(scale);
            // The view point over picture pixel (300, 200) at this scale stands for a pixel
            // within the view pixel's reach of it.
            const QPoint at = work().Image1->toView(QPoint(300, 200));
            const QPoint pixel = work().Image1->toPicture(at);
            EXPECT_LE((pixel - QPoint(300, 200)).manhattanLength(), 6);
            click(at);
            const Picture scaled = picture();
            ASSERT_NE(scaled, before);
            form().Undo1->trigger();
            ASSERT_EQ(picture(), before);
            work().setViewScale(1.0);
            click(pixel);
            EXPECT_TRUE(samePicture(picture(), scaled, "view-scale-edit"));
            form().Undo1->trigger();
        }
    }
}

TEST_F(ViewScaleTest, ViewChangesNeitherPictureNorHistory) {
    click({300, 200});
    const Picture edited = picture();
    const int index = form().history().historyindex();
    const double start = work().viewScale();
    auto wheel = [&](int delta, Qt::KeyboardModifiers keys) {
        const QPointF at(100, 100);
        QWheelEvent event(at, work().Image1->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(work().Image1, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_GT(work().viewScale(), start);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_LT(work().viewScale(), start);
    form().ViewIn1->trigger();
    form().FitView1->trigger();
    form().ActualSize1->trigger();
    EXPECT_EQ(work().viewScale(), 1.0);
    EXPECT_EQ(picture(), edited);
    EXPECT_EQ(form().history().historyindex(), index);
    EXPECT_TRUE(form().Undo1->isEnabled());
    EXPECT_EQ(form().ViewScaleLabel->text(), QStringLiteral("100%"));
}

// A picture larger than the work area opens whole, in fit view, which follows the picture's
// size; one that fits is shown at 1:1.
TEST_F(ViewScaleTest, LargePicturesOpenFittedSmallOnesAtOneToOne) {
    const QSize room = work().ScrollBox->maximumViewportSize();
    QApplication::clipboard()->setImage(files::toQImage(pattern(3000, 2000)));
    form().Paste1->trigger();
    finishOpening();
    EXPECT_TRUE(work().viewFits());
    EXPECT_LT(work().viewScale(), 1.0);
    EXPECT_LE(work().Image1->width(), room.width());
    EXPECT_LE(work().Image1->height(), room.height());
    EXPECT_TRUE(form().ViewScaleLabel->text().startsWith(QStringLiteral("适合窗口")));
    // The picture itself is untouched.
    EXPECT_EQ(picture().width(), 3000);
    // A zoom step of the picture refits it.
    clickButton(form().SpeedButton8);
    EXPECT_TRUE(work().viewFits());
    EXPECT_LE(work().Image1->width(), room.width());

    QApplication::clipboard()->setImage(files::toQImage(pattern(200, 100)));
    platform.answerUnsaved(UnsavedAnswer::Discard);
    form().Paste1->trigger();
    finishOpening();
    EXPECT_FALSE(work().viewFits());
    EXPECT_EQ(work().viewScale(), 1.0);
    EXPECT_EQ(work().Image1->size(), QSize(200, 100));
}

// What the view shows: whole pixels when enlarged, the mean of the pixels covered when
// reduced, the picture itself at 1:1.
TEST(ViewArea, EnlargesByPixelsAndReducesByMeans) {
    const Picture p = pattern(9, 7);
    EXPECT_EQ(viewArea(p, QRect(0, 0, 9, 7), 1.0), pictureArea(p, QRect(0, 0, 9, 7)));
    const QImage doubled = viewArea(p, QRect(2, 3, 10, 8), 2.0);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 10; ++u) {
            const Colour c = p.pixel((u + 2) / 2, (v + 3) / 2);
            const QColor shown = doubled.pixelColor(u, v);
            EXPECT_EQ(rgb(shown.red(), shown.green(), shown.blue()), c) << u << "," << v;
        }
    const QImage halved = viewArea(p, QRect(0, 0, 5, 4), 0.5);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 5; ++u) {
            int sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = 2 * v; y < std::min(2 * v + 2, 7); ++y)
                for (int x = 2 * u; x < std::min(2 * u + 2, 9); ++x, ++n) {
                    sum[0] += redOf(p.pixel(x, y));
                    sum[1] += greenOf(p.pixel(x, y));
                    sum[2] += blueOf(p.pixel(x, y));
                }
            const QColor shown = halved.pixelColor(u, v);
            EXPECT_EQ(shown.red(), (sum[0] + n / 2) / n) << u << "," << v;
            EXPECT_EQ(shown.green(), (sum[1] + n / 2) / n) << u << "," << v;
            EXPECT_EQ(shown.blue(), (sum[2] + n / 2) / n) << u << "," << v;
        }
}

}  // namespace
}  // namespace pindle::test

namespace pindle::test {
namespace {

// The fit view is never a pixel wider or higher than the room it fits: room / width times
// width can come out a little above the room, and the view, rounded up, showed a scroll bar
// for nothing (an AVIF of 1200 x 3000 among others). Wide and tall pictures of every width
// and height in a range, so that some hit the rounding.
TEST_F(ViewScaleTest, FitViewShowsNoScrollBar) {
    const QSize room = work().ScrollBox->maximumViewportSize();
    int wrong = 0;
    for (int side = 1100; side < 1400 && wrong < 3; ++side) {
        for (const QSize size : {QSize(side, 7), QSize(7, side)}) {
            work().setPicture(Picture(size.width(), size.height()));
            work().fitView();
            const QSize view = work().Image1->size();
            if (view.width() > room.width() || view.height() > room.height()) {
                ++wrong;
                ADD_FAILURE() << size.width() << " x " << size.height() << " shown " << view.width()
                              << " x " << view.height() << " in " << room.width() << " x "
                              << room.height();
            }
        }
    }
}

// The work area, the frame's one document, fills the client area when the main window grows
// (maximised or resized) and follows it back; the fit view refits. Maximised inside the frame,
// it stays so.
TEST_F(ViewScaleTest, WorkAreaFillsTheFrameAndTheFitViewFollows) {
    work().setPicture(pattern(3000, 2000));
    work().fitView();
    const double small = work().viewScale();
    QWidget* client = form().ClientArea->viewport();
    const QSize startSize = work().size();
    EXPECT_EQ(startSize, QSize(615, 504));

    form().resize(form().width() + 300, form().height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(work().geometry(), client->rect());
    EXPECT_TRUE(work().viewFits());
    const double grown = work().viewScale();
    EXPECT_GT(grown, small);

    form().resize(form().width() - 400, form().height() - 300);
    QApplication::processEvents();
    EXPECT_EQ(work().geometry(), client->rect());
    EXPECT_LT(work().viewScale(), grown);

    work().showMaximized();
    QApplication::processEvents();
    form().resize(form().width() + 100, form().height() + 100);
    QApplication::processEvents();
    EXPECT_TRUE(work().isMaximized());
    EXPECT_EQ(work().geometry(), client->rect());
}

}  // namespace
}  // namespace pindle::test

// The marking tools' pieces: the pen's disc, the dashed line, the text stamp, the pen cursor.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "picture/Picture.h"
#include "marks/DashedLine.h"
#include "workarea/marking/PenCursor.h"
#include "marks/PenDisc.h"
#include "marks/QtColour.h"
#include "marks/TextStamp.h"

namespace pindle {
namespace {

// The colours are built with rgb() so they compare directly with the values that Picture::pixel
// returns.
constexpr Colour kRed = rgb(255, 0, 0);
constexpr Colour kBlue = rgb(0, 0, 255);

// Fills each pixel with the low 24 bits of a Mersenne Twister draw. The fixed seed gives the same
// picture on every call, and the random background makes any stray write show up as a changed
// pixel.
Picture noise(int w, int h, unsigned seed = 7) {
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
    return p;
}

// Pixels where two pictures of one size differ.
std::vector<QPoint> changed(const Picture& before, const Picture& after) {
    // Walks only over `before`'s size, so `after` must be at least as large; the points come out
    // row by row.
    std::vector<QPoint> points;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) points.emplace_back(x, y);
    return points;
}

// Pixels of each column that carry `c`, from column x0 to x1.
std::vector<int> columnCounts(const Picture& p, int x0, int x1, Colour c) {
    // Both ends are included, so a disc of radius r checked from 10 - r to 10 + r yields 2r + 1
    // counts.
    std::vector<int> counts;
    for (int x = x0; x <= x1; ++x) {
        int n = 0;
        for (int y = 0; y < p.height(); ++y) n += p.pixel(x, y) == c;
        counts.push_back(n);
    }
    return counts;
}

TEST(PenDisc, ShapesByRadius) {
    struct Case {
        int radius;
        std::vector<int> columns;
    };
    // Each count is 2h + 1, where h is the half height at that column. For radius 3, the counts 1,
    // 5, 7, 7, 7, 5, 1 mean h = 3 at dx 0 and ±1, h = 2 at ±2 and h = 0 at ±3.
    for (const Case& c : {Case{0, {1}}, Case{1, {1, 3, 1}}, Case{2, {1, 5, 5, 5, 1}},
                          Case{3, {1, 5, 7, 7, 7, 5, 1}}}) {
        Picture p(21, 21);
        stampDisc(p, 10, 10, c.radius, kRed);
        EXPECT_EQ(columnCounts(p, 10 - c.radius, 10 + c.radius, kRed), c.columns)
            << "radius " << c.radius;
        // The count over the whole 21 x 21 picture must equal the expected columns' sum, so
        // nothing is drawn outside the disc's columns.
        int total = 0;
        for (int n : columnCounts(p, 0, 20, kRed)) total += n;
        int expected = 0;
        for (int n : c.columns) expected += n;
        EXPECT_EQ(total, expected) << "radius " << c.radius;
        // Each column is centred on the disc's row.
        for (int dx = -c.radius; dx <= c.radius; ++dx) {
            // The pixel at ±h must be red and the one just beyond must be white, which pins each
            // column to a run of 2h + 1 rows around row 10.
            const int h = discHalfHeight(c.radius, dx);
            EXPECT_EQ(p.pixel(10 + dx, 10 - h), kRed);
            EXPECT_EQ(p.pixel(10 + dx, 10 + h), kRed);
            EXPECT_EQ(p.pixel(10 + dx, 10 - h - 1), kWhite);
            EXPECT_EQ(p.pixel(10 + dx, 10 + h + 1), kWhite);
        }
    }
    // The radius is 100 so the square roots are exact: 100² - 60² = 6400 = 80², and at dx equal to
    // the radius only the centre row remains.
    EXPECT_EQ(discHalfHeight(100, 0), 100);
    EXPECT_EQ(discHalfHeight(100, 60), 80);
    EXPECT_EQ(discHalfHeight(100, 100), 0);
}

TEST(PenDisc, SkipsPixelsOutsideThePicture) {
    Picture p(10, 10);
    stampDisc(p, 0, 0, 3, kRed);
    // Columns 0..3 keep their lower halves: 4 + 4 + 3 + 1.
    EXPECT_EQ(columnCounts(p, 0, 9, kRed), (std::vector<int>{4, 4, 3, 1, 0, 0, 0, 0, 0, 0}));

    // With radius 100, the centre at x = -200 reaches only x = -100. The centre millions of pixels
    // away reaches nothing, so the noisy picture must come back unchanged.
    const Picture before = noise(40, 30);
    Picture after = before;
    stampDisc(after, -200, 15, 100, kRed);
    stampDisc(after, 5'000'000, -5'000'000, 100, kRed);
    EXPECT_EQ(after, before);
}

// A pen stroke between two pointer positions: unbroken along the segment, and nothing beyond
// a disc's reach of it; neighbouring positions give the one disc, the same position nothing.
TEST(PenStroke, CoversTheWayBetweenTwoPositions) {
    struct Case {
        QPoint from, to;
        int radius;
    };
    // The cases are, in order: no movement, a diagonal neighbour, a long horizontal run, a
    // near-vertical stroke with radius 0, a steep diagonal, and a stroke that leaves the picture
    // on both sides.
    const Case cases[] = {
        {{30, 30}, {30, 30}, 3}, {{30, 30}, {31, 29}, 3}, {{5, 50}, {95, 50}, 1},
        {{50, 5}, {52, 95}, 0},  {{10, 90}, {90, 12}, 4}, {{-40, 20}, {140, 70}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x()
                                        << "," << c.to.y() << " r " << c.radius);
        Picture p(100, 100);
        stampStroke(p, c.from.x(), c.from.y(), c.to.x(), c.to.y(), c.radius, kRed);
        // An unmoved pointer stamps nothing, not even one disc, so the result equals a fresh blank
        // picture.
        if (c.from == c.to) {
            EXPECT_EQ(p, Picture(100, 100));
            continue;
        }
        const QPointF d = c.to - c.from;
        const double length = std::hypot(d.x(), d.y());
        // When neither coordinate moves by more than one pixel, for example (30, 30) to (31, 29),
        // the stroke is exactly one disc at the end position, not at the start.
        if (std::max(std::abs(d.x()), std::abs(d.y())) <= 1) {
            Picture disc(100, 100);
            stampDisc(disc, c.to.x(), c.to.y(), c.radius, kRed);
            EXPECT_EQ(p, disc);
            continue;
        }
        // The check samples 200 evenly spaced points. Points closer than one pixel to the start
        // are not checked, and each remaining point is rounded to its nearest pixel, which must be
        // red wherever it lies inside the picture.
        for (int i = 1; i <= 200; ++i) {  // points of the segment past its start
            const QPointF at = QPointF(c.from) + d * (i / 200.0);
            if (std::hypot(at.x() - c.from.x(), at.y() - c.from.y()) < 1) continue;
            const int x = int(std::lround(at.x()));
            const int y = int(std::lround(at.y()));
            if (p.contains(x, y)) {
                EXPECT_EQ(p.pixel(x, y), kRed) << x << "," << y;
            }
        }
        // t is the projection onto the segment clamped to [0, 1], so `near` is the closest point
        // of the segment itself, not of the infinite line. The extra 1.5 allows for the disc's
        // rounding.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (p.pixel(x, y) != kRed) continue;
                // Distance from (x, y) to the segment.
                const QPointF v = QPointF(x, y) - QPointF(c.from);
                const double t =
                    std::clamp((v.x() * d.x() + v.y() * d.y()) / (length * length), 0.0, 1.0);
                const QPointF near = QPointF(c.from) + d * t;
                EXPECT_LE(std::hypot(x - near.x(), y - near.y()), c.radius + 1.5) << x << "," << y;
            }
    }
}

TEST(DashedLine, HorizontalWidthOneIsDashedOnItsRowOnly) {
    const Picture before(200, 40);
    Picture after = before;
    drawDashedLine(after, QPoint(10, 10), QPoint(100, 10), 1, kRed);
    const auto points = changed(before, after);
    ASSERT_FALSE(points.empty());
    // A run is counted at each red pixel whose left neighbour was not red.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < 200; ++x) {
        const bool red = after.pixel(x, 10) == kRed;
        if (red && !inRun) ++runs;
        inRun = red;
    }
    for (const QPoint& q : points) {
        EXPECT_EQ(q.y(), 10);
        EXPECT_GE(q.x(), 10);
        EXPECT_LE(q.x(), 100);
        EXPECT_EQ(after.pixel(q.x(), q.y()), kRed);
    }
    EXPECT_EQ(after.pixel(10, 10), kRed) << "the line starts at the press point";
    // Dashed: several dashes with gaps between them, most of the length drawn.
    EXPECT_GE(runs, 5);
    // From x = 10 to 100 there are 91 pixels, so staying below 91 proves that at least one pixel
    // of the row was left as a gap.
    EXPECT_GT(points.size(), 40u);
    EXPECT_LT(points.size(), 91u);
}

TEST(DashedLine, OnlyTheLinesPixelsChange) {
    struct Case {
        QPoint from, to;
        int width;
    };
    // Besides ordinary lines, the cases cover a line crossing every edge, a zero-length line and a
    // line lying wholly left of the picture.
    for (const Case& c : {Case{{5, 5}, {150, 90}, 1}, Case{{20, 80}, {180, 10}, 6},
                          Case{{-300, -300}, {400, 400}, 3}, Case{{50, 50}, {50, 50}, 4},
                          Case{{-1000, 50}, {-10, 50}, 2}}) {
        const Picture before = noise(200, 100);
        Picture after = before;
        drawDashedLine(after, c.from, c.to, c.width, kBlue);
        const auto points = changed(before, after);
        for (const QPoint& q : points) {
            ASSERT_EQ(after.pixel(q.x(), q.y()), kBlue);
            // Within the line's reach: its bounding box grown by the width.
            const QRect reach =
                QRect(c.from, c.to).normalized().adjusted(-c.width, -c.width, c.width, c.width);
            ASSERT_TRUE(reach.contains(q)) << q.x() << "," << q.y();
        }
        // Something drawn is only required when the line starts at x ≥ 0 and has length. This
        // excludes the zero-length case and both lines that start off the left edge.
        if (c.from.x() >= 0 && c.from != c.to) {
            EXPECT_FALSE(points.empty()) << "width " << c.width;
        }
    }
}

TEST(DashedLine, WideLinesAreDashedToo) {
    Picture p(300, 40);
    drawDashedLine(p, QPoint(10, 20), QPoint(290, 20), 5, kRed);
    // Along the middle row the line alternates between dashes and gaps.
    int changes = 0;
    // This counts switches between red and not red along the middle row. Six switches need at
    // least three separate dashes.
    for (int x = 11; x < 290; ++x)
        changes += (p.pixel(x, 20) == kRed) != (p.pixel(x - 1, 20) == kRed);
    EXPECT_GE(changes, 6);
    // Each dash is as thick as the pen.
    EXPECT_EQ(columnCounts(p, 12, 12, kRed), std::vector<int>{5});
}

TEST(PenCursor, PencilInTheLowerLeftWithItsTipAsHotSpot) {
    const QCursor cursor = makePenCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(1, 30));
    const QImage bitmap = cursor.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bitmap.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));
    // In a QBitmap a set bit reads back black.
    auto set = [](const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    int inverted = 0, black = 0, white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool b = set(bitmap, x, y), m = set(mask, x, y);
            // Both planes must be clear outside the lower-left quarter, that is, wherever x ≥ 16
            // or y < 16.
            if (x >= 16 || y < 16) {
                ASSERT_FALSE(b || m) << "outside the lower-left 16 x 16 at " << x << "," << y;
            }
            // Each pixel is sorted by its two bits: bitmap without mask counts as inverted, both
            // bits as black, and mask alone as white. The later checks compare these counts.
            inverted += b && !m;
            black += b && m;
            white += !b && m;
        }
    }
    // (1, 30) is also the hot spot, so the click lands on a drawn pixel.
    EXPECT_TRUE(set(bitmap, 1, 30)) << "the tip is drawn";
    EXPECT_FALSE(set(bitmap, 0, 31) || set(bitmap, 2, 31) || set(bitmap, 0, 30))
        << "nothing below or left of the tip";
    EXPECT_GT(inverted, black) << "drawn mostly by inverting";
    EXPECT_EQ(white, 0);
    // The pencil reaches the far corner of its square: the upper-right end of the pencil.
    bool upperRight = false;
    // Row 16 is the top row of the quarter, and columns 12 to 15 are its right end.
    for (int x = 12; x < 16; ++x) upperRight |= set(bitmap, x, 16);
    EXPECT_TRUE(upperRight);
    // The picture is the program's "PEN" resource, not drawn here.
    const QImage resource =
        QImage(QString::fromLatin1(kPenCursorBitmapResource)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(resource.isNull());
    EXPECT_EQ(bitmap, resource);
}

// For screens with a scale factor above 1: the same pencil with every pixel two by two, the
// hot spot still at the tip.
TEST(PenCursor, DoubleSizeCursorIsThePencilPixelForPixel) {
    // The double-size pair is loaded with scale 2, and its hot spot doubles from (1, 30) to (2,
    // 60).
    const QCursor small = loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource),
                                        QString::fromLatin1(kPenCursorMaskResource));
    const QCursor large = loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource2x),
                                        QString::fromLatin1(kPenCursorMaskResource2x), 2);
    ASSERT_EQ(large.shape(), Qt::BitmapCursor);
    EXPECT_EQ(large.hotSpot(), QPoint(2, 60));
    const QImage planes[2][2] = {{small.bitmap().toImage().convertToFormat(QImage::Format_RGB32),
                                  small.mask().toImage().convertToFormat(QImage::Format_RGB32)},
                                 {large.bitmap().toImage().convertToFormat(QImage::Format_RGB32),
                                  large.mask().toImage().convertToFormat(QImage::Format_RGB32)}};
    for (int plane = 0; plane < 2; ++plane) {
        ASSERT_EQ(planes[1][plane].size(), QSize(64, 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(planes[1][plane].pixel(x, y), planes[0][plane].pixel(x / 2, y / 2))
                    << "plane " << plane << " at " << x << "," << y;
    }
    // The small pictures are no double-size cursor.
    EXPECT_EQ(loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource),
                            QString::fromLatin1(kPenCursorMaskResource), 2)
                  .shape(),
              Qt::CrossCursor);
}

TEST(PenCursor, UnreadableResourceGivesTheCrossHair) {
    const QString bitmap = QString::fromLatin1(kPenCursorBitmapResource);
    const QString mask = QString::fromLatin1(kPenCursorMaskResource);
    const struct {
        QString bitmap, mask;
    } cases[] = {
        {QStringLiteral(":/pindle/cursors/missing.png"), mask},
        {bitmap, QStringLiteral(":/pindle/cursors/missing.png")},
        {QStringLiteral(":/pindle/sample.png"), mask},  // not 32 x 32
    };
    // A missing bitmap, a missing mask and an image of the wrong size must each fall back.
    for (const auto& c : cases)
        EXPECT_EQ(loadPenCursor(c.bitmap, c.mask).shape(), Qt::CrossCursor)
            << c.bitmap.toStdString() << " " << c.mask.toStdString();
    // The real pair loads correctly, so each fallback above comes from its one altered path.
    EXPECT_EQ(loadPenCursor(bitmap, mask).shape(), Qt::BitmapCursor);
}

// The font is built fresh on each call; the 21-pixel size matches the work area's text box.
QFont stampFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(21);
    return font;
}

TEST(TextStamp, LabelRenderingHasOnlyTwoColours) {
    const QString text = QStringLiteral("Please input text at here");
    for (const QColor& ink : {QColor(Qt::red), QColor(Qt::white), QColor(0, 0, 255)}) {
        // The size must be clearly non-empty, so that the colour count below covers a real label.
        const QSize size = textLabelSize(text, stampFont());
        ASSERT_GT(size.width(), 100);
        ASSERT_GT(size.height(), 10);
        const QImage image = renderTextLabel(text, stampFont(), ink, size);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        // Exactly two distinct values, the ink and one background, mean no edge pixel is a blend
        // of the two.
        EXPECT_EQ(colours.size(), 2)
            << "no antialiased edge pixels, for " << ink.name().toStdString();
        EXPECT_TRUE(colours.contains(ink.rgb()));
    }
}

TEST(TextStamp, CopiesOnlyTheFontsPixels) {
    const QString text = QStringLiteral("Blue text\nsecond line");
    const QFont font = stampFont();
    const QSize size = textLabelSize(text, font);
    // Two lines must be more than 1.5 times the height of one line.
    EXPECT_GT(size.height(), textLabelSize(QStringLiteral("Blue text"), font).height() * 3 / 2)
        << "two lines are two lines high";
    const Picture before = noise(400, 200);
    Picture after = before;
    stampText(after, text, font, QColor(0, 0, 255), size, 30, 40);
    const QImage label = renderTextLabel(text, font, QColor(0, 0, 255), size);
    const auto points = changed(before, after);
    EXPECT_GT(points.size(), 100u);
    std::size_t inkPixels = 0;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x) inkPixels += label.pixel(x, y) == qRgb(0, 0, 255);
    // Every pixel in the font's colour, and nothing else (a few may have been blue before).
    EXPECT_LE(points.size(), inkPixels);
    EXPECT_GE(points.size(), inkPixels - 5);
    for (const QPoint& q : points) {
        ASSERT_EQ(after.pixel(q.x(), q.y()), kBlue);
        // Every changed pixel at (x, y) must be an ink pixel of the label at (x - 30, y - 40),
        // because the stamp was placed at (30, 40).
        ASSERT_EQ(label.pixel(q.x() - 30, q.y() - 40), qRgb(0, 0, 255));
    }
}

TEST(TextStamp, EdgesAndEmptyText) {
    const Picture before = noise(60, 40);
    Picture after = before;
    // Empty text with a zero size leaves every pixel as it was.
    stampText(after, QString(), stampFont(), Qt::red, QSize(0, 0), 5, 5);
    EXPECT_EQ(after, before);
    // Partly outside: the pixels inside are stamped, the rest skipped.
    const QString text = QStringLiteral("WWWWWWWW");
    // The stamp is placed at (-20, -5), so the label's left and top parts fall outside the
    // picture.
    stampText(after, text, stampFont(), Qt::red, textLabelSize(text, stampFont()), -20, -5);
    const auto points = changed(before, after);
    EXPECT_FALSE(points.empty());
    for (const QPoint& q : points) EXPECT_EQ(after.pixel(q.x(), q.y()), kRed);
}

}  // namespace
}  // namespace pindle

// Draws the program's pictures: the built-in sample picture, the tool-bar pictures, the
// tool panel's button pictures and the pen cursor. Run once by hand (target pindle_make_resources);
// the PNG files it writes into resources/ are part of the source tree.
//
// Button pictures are 24 x 20 and drawn without antialiasing on a key colour that also fills
// their lower-left pixel: the program makes that colour transparent.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "AppIcon.h"

namespace {

const QColor kKey(255, 0, 255);  // transparent in the program
const QColor kOutline(32, 32, 32);

// The size the button and cursor pictures are drawn at: 1, and 2 for screens with a scale
// factor above 1 (drawButtonPictures sets it for each pass).
int pictureScale = 1;

QImage blankGlyph() {
    QImage image(24 * pictureScale, 20 * pictureScale, QImage::Format_RGB32);
    image.fill(kKey);
    return image;
}

void save(const QImage& image, const QString& path) {
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

QImage glyph(const std::function<void(QPainter&)>& draw) {
    QImage image = blankGlyph();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(pictureScale, pictureScale);
    draw(p);
    p.end();
    image.setPixelColor(0, image.height() - 1, kKey);  // the key colour, whatever was drawn there
    return image;
}

// The greyed form of a button picture: its shape in dark grey over a white copy moved one
// pixel down and right, the classic look of a disabled button.
QImage greyed(const QImage& source) {
    QImage image = blankGlyph();
    const int w = image.width();
    const int h = image.height();
    const int shift = pictureScale;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (source.pixelColor(x, y) == kKey) continue;
            if (x + shift < w && y + shift < h)
                image.setPixelColor(x + shift, y + shift, Qt::white);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (source.pixelColor(x, y) != kKey) image.setPixelColor(x, y, QColor(128, 128, 128));
    image.setPixelColor(0, h - 1, kKey);
    return image;
}

void arrowHead(QPainter& p, QPointF tip, QPointF direction, double size, const QColor& c) {
    const double len = std::hypot(direction.x(), direction.y());
    const QPointF d = direction / len;
    const QPointF n(-d.y(), d.x());
    const QPointF base = tip - d * size;
    QPolygonF head;
    head << tip << base + n * (size * 0.8) << base - n * (size * 0.8);
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(head);
}

// A curved arrow for Undo (pointing left) or Redo (mirrored).
QImage curvedArrow(bool left) {
    QImage image = glyph([](QPainter& p) {
        const QColor blue(20, 70, 170);
        QPen pen(blue, 3);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(5, 4, 15, 13), 0 * 16, 180 * 16);  // top half of an oval
        p.drawLine(20, 10, 20, 15);
        arrowHead(p, QPointF(5, 16), QPointF(0, 1), 5, blue);
    });
    return left ? image : image.mirrored(true, false);
}

QImage magnifier(bool plus) {
    return glyph([plus](QPainter& p) {
        p.setPen(QPen(kOutline, 2));
        p.setBrush(QColor(210, 235, 255));
        p.drawEllipse(QRect(3, 2, 12, 12));
        p.setPen(QPen(QColor(120, 70, 20), 3));
        p.drawLine(14, 13, 20, 18);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(6, 8, 12, 8);
        if (plus) p.drawLine(9, 5, 9, 11);
    });
}

QImage spiral(bool clockwise) {
    QImage image = glyph([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 140));
        // Dots along an Archimedean spiral from the centre outward, about 3 pixels apart.
        double t = 1.0;
        for (;;) {
            const double r = 0.95 * t;
            if (r > 9.5) break;
            const double x = 12 + r * std::cos(t);
            const double y = 10 + r * std::sin(t);
            p.drawRect(QRectF(std::round(x) - 1, std::round(y) - 1, 2, 2));
            t += 2.7 / std::max(r, 1.5);
        }
    });
    return clockwise ? image : image.mirrored(true, false);
}

QImage samplePicture() {
    QImage image(605, 469, QImage::Format_RGB32);
    image.fill(QColor(251, 247, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);

    auto grid = [&](int alpha) {
        for (int x = 0; x < 605; x += 8) {
            const bool major = x % 40 == 0;
            p.setPen(QPen(major ? QColor(90, 120, 160, alpha) : QColor(150, 175, 205, alpha),
                          major ? 1.2 : 0.8));
            p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 469));
        }
        for (int y = 0; y < 469; y += 8) {
            const bool major = y % 40 == 0;
            p.setPen(QPen(major ? QColor(90, 120, 160, alpha) : QColor(150, 175, 205, alpha),
                          major ? 1.2 : 0.8));
            p.drawLine(QPointF(0, y + 0.5), QPointF(605, y + 0.5));
        }
    };
    grid(255);

    const QColor outline(60, 35, 25);
    const QPointF centre(302, 246);

    // Neck and collar.
    p.setPen(QPen(outline, 3));
    p.setBrush(QColor(236, 186, 148));
    p.drawRect(QRectF(262, 380, 80, 60));
    p.setBrush(QColor(40, 90, 160));
    QPainterPath shirt;
    shirt.moveTo(150, 469);
    shirt.cubicTo(170, 420, 230, 410, 262, 418);
    shirt.lineTo(302, 455);
    shirt.lineTo(342, 418);
    shirt.cubicTo(374, 410, 434, 420, 454, 469);
    shirt.closeSubpath();
    p.drawPath(shirt);

    // Ears.
    p.setBrush(QColor(238, 184, 146));
    p.drawEllipse(QPointF(150, 250), 24, 40);
    p.drawEllipse(QPointF(454, 250), 24, 40);

    // Head.
    p.setBrush(QColor(245, 201, 160));
    p.drawEllipse(centre, 150, 175);

    // Hair.
    p.setBrush(QColor(85, 50, 30));
    QPainterPath hair;
    hair.moveTo(156, 215);
    hair.cubicTo(140, 90, 250, 50, 310, 62);
    hair.cubicTo(400, 60, 470, 110, 448, 215);
    hair.cubicTo(430, 150, 380, 125, 330, 128);
    hair.cubicTo(300, 150, 240, 130, 210, 140);
    hair.cubicTo(180, 160, 165, 185, 156, 215);
    p.drawPath(hair);

    // Eyebrows.
    p.setPen(QPen(QColor(70, 40, 25), 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(210, 180, 80, 40), 30 * 16, 120 * 16);
    p.drawArc(QRectF(314, 180, 80, 40), 30 * 16, 120 * 16);

    // Eyes: white, iris, pupil, highlight.
    for (double ex : {250.0, 354.0}) {
        p.setPen(QPen(outline, 3));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(ex, 228), 32, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 120, 70));
        p.drawEllipse(QPointF(ex + 3, 229), 14, 14);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(ex + 3, 229), 6.5, 6.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(ex + 7, 224), 3, 3);
    }

    // Nose.
    p.setPen(QPen(outline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath nose;
    nose.moveTo(298, 240);
    nose.cubicTo(292, 275, 275, 290, 285, 302);
    nose.cubicTo(295, 312, 312, 312, 322, 300);
    p.drawPath(nose);

    // Cheeks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 120, 120, 90));
    p.drawEllipse(QPointF(215, 300), 30, 20);
    p.drawEllipse(QPointF(389, 300), 30, 20);

    // Mouth: a smile with teeth.
    p.setPen(QPen(outline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(170, 40, 50));
    QPainterPath mouth;
    mouth.moveTo(240, 335);
    mouth.cubicTo(265, 385, 340, 385, 364, 335);
    mouth.cubicTo(330, 350, 275, 350, 240, 335);
    p.drawPath(mouth);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath teeth;
    teeth.moveTo(258, 343);
    teeth.cubicTo(285, 352, 320, 352, 347, 343);
    teeth.lineTo(343, 352);
    teeth.cubicTo(318, 360, 287, 360, 262, 352);
    teeth.closeSubpath();
    p.drawPath(teeth);

    // The grid again, faintly, so that the face shows every deform too.
    grid(70);
    p.end();
    return image;
}

// The pen cursor, 32 x 32: a pencil in the lower-left 16 x 16, given row by row from row 16:
// '#' black, 'x' inverted, '.' transparent. The tip is column 1 of row 30.
constexpr std::array<const char*, 16> kPencil = {
    "............#...",  //
    "...........###..",  //
    "..........#xx##.",  //
    ".........#xxxx##",  //
    "........#xxxxx#.",  //
    ".......#xxxxx#..",  //
    "......#xxxxx#...",  //
    ".....#xxxxx#....",  //
    "....#xxxxx#.....",  //
    "...#xxxxx#......",  //
    "...##xxx#.......",  //
    "..#x##x#........",  //
    "..#xx##.........",  //
    ".###............",  //
    ".#..............",  //
    "................",  //
};

// One plane of the cursor as a one-bit picture, black where the bit is set: the bitmap has
// every drawn pixel, the mask only the black ones (bitmap set, mask clear inverts).
// At twice the size every cell is two by two pixels: the pencil is drawn by hand, cell by cell.
QImage penCursorPlane(bool mask) {
    const int s = pictureScale;
    QImage image(32 * s, 32 * s, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            const char cell = kPencil[static_cast<std::size_t>(row)][column];
            if (cell == '#' || (cell == 'x' && !mask))
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx)
                        image.setPixel(column * s + dx, (16 + row) * s + dy, 1);
        }
    return image;
}

}  // namespace

void drawButtonPictures(const QDir& root, int scale);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("toolbar"));
    root.mkpath(QStringLiteral("buttons"));
    root.mkpath(QStringLiteral("cursors"));
    save(samplePicture(), root.filePath(QStringLiteral("sample.png")));
    drawButtonPictures(root, 1);
    drawButtonPictures(root, 2);
    writeAppIcons(root);
    return 0;
}

// The tool-bar and button pictures and the pen cursor, drawn at `scale` times their size;
// those at twice the size are named "name@2x.png".
void drawButtonPictures(const QDir& root, int scale) {
    pictureScale = scale;
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    auto out = [&](const char* name) {
        QString file = QString::fromLatin1(name);
        file.insert(file.lastIndexOf(QLatin1Char('.')), suffix);
        return root.filePath(file);
    };

    // Tool bar.
    save(glyph([](QPainter& p) {
             p.setPen(kOutline);
             p.setBrush(QColor(230, 190, 60));
             p.drawRect(2, 5, 17, 12);
             p.drawRect(2, 3, 7, 2);
             p.setBrush(QColor(250, 220, 110));
             QPolygon flap;
             flap << QPoint(5, 9) << QPoint(22, 9) << QPoint(19, 17) << QPoint(2, 17);
             p.drawPolygon(flap);
         }),
         out("toolbar/open.png"));
    save(glyph([](QPainter& p) {
             p.setPen(kOutline);
             p.setBrush(QColor(40, 60, 140));
             p.drawRect(3, 1, 17, 17);
             p.setBrush(Qt::white);
             p.drawRect(6, 2, 11, 7);
             p.setPen(QColor(120, 120, 120));
             p.drawLine(8, 4, 15, 4);
             p.drawLine(8, 6, 15, 6);
             p.setPen(kOutline);
             p.setBrush(QColor(190, 190, 200));
             p.drawRect(7, 12, 9, 6);
             p.setBrush(QColor(40, 60, 140));
             p.drawRect(13, 13, 2, 4);
         }),
         out("toolbar/save.png"));
    const QImage undo = curvedArrow(true);
    const QImage redo = curvedArrow(false);
    save(undo, out("toolbar/undo.png"));
    save(greyed(undo), out("toolbar/undo_disabled.png"));
    save(redo, out("toolbar/redo.png"));
    save(greyed(redo), out("toolbar/redo_disabled.png"));
    save(glyph([](QPainter& p) {
             // A small picture with a circular arrow: back to the picture as opened.
             p.setPen(kOutline);
             p.setBrush(QColor(150, 200, 240));
             p.drawRect(2, 2, 13, 11);
             p.setBrush(QColor(60, 150, 60));
             QPolygon hill;
             hill << QPoint(3, 13) << QPoint(8, 7) << QPoint(14, 13);
             p.drawPolygon(hill);
             p.setBrush(QColor(250, 210, 40));
             p.drawEllipse(QRect(10, 4, 3, 3));
             const QColor green(20, 130, 40);
             p.setPen(QPen(green, 2));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRect(11, 8, 10, 10), 90 * 16, 270 * 16);
             arrowHead(p, QPointF(15, 8), QPointF(-1, 0), 3.5, green);
         }),
         out("toolbar/restore.png"));
    save(magnifier(false), out("toolbar/zoom_out.png"));
    save(magnifier(true), out("toolbar/zoom_in.png"));
    save(glyph([](QPainter& p) {
             p.setPen(kOutline);
             p.setBrush(Qt::white);
             p.drawRect(6, 1, 11, 7);
             p.setBrush(QColor(180, 180, 185));
             p.drawRect(2, 7, 19, 8);
             p.setBrush(QColor(90, 90, 95));
             p.drawRect(4, 13, 15, 2);
             p.setBrush(Qt::white);
             p.drawRect(6, 14, 11, 4);
             p.setPen(QColor(40, 180, 40));
             p.drawPoint(18, 9);
         }),
         out("toolbar/print.png"));
    save(glyph([](QPainter& p) {
             p.setPen(kOutline);
             p.setBrush(QColor(70, 130, 220));
             p.drawEllipse(QRect(3, 0, 18, 18));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(60, 170, 60));
             QPolygon land;
             land << QPoint(7, 4) << QPoint(12, 3) << QPoint(13, 8) << QPoint(9, 11)
                  << QPoint(6, 9);
             p.drawPolygon(land);
             QPolygon land2;
             land2 << QPoint(14, 11) << QPoint(19, 9) << QPoint(18, 15) << QPoint(14, 16);
             p.drawPolygon(land2);
             p.setPen(QColor(220, 235, 255));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRect(8, 0, 8, 18));
             p.drawLine(4, 9, 20, 9);
         }),
         out("toolbar/online.png"));

    // Tool panel buttons.
    save(glyph([](QPainter& p) {
             const QColor c(170, 20, 20);
             p.setPen(QPen(kOutline, 1));
             p.setBrush(QColor(250, 200, 120));
             p.drawEllipse(QRect(8, 6, 8, 8));
             p.setPen(QPen(c, 1));
             p.drawLine(12, 5, 12, 2);
             p.drawLine(12, 15, 12, 17);
             p.drawLine(7, 10, 3, 10);
             p.drawLine(17, 10, 20, 10);
             arrowHead(p, QPointF(12, 0), QPointF(0, -1), 2.5, c);
             arrowHead(p, QPointF(12, 19), QPointF(0, 1), 2.5, c);
             arrowHead(p, QPointF(1, 10), QPointF(-1, 0), 2.5, c);
             arrowHead(p, QPointF(22, 10), QPointF(1, 0), 2.5, c);
         }),
         out("buttons/bulge.png"));
    save(glyph([](QPainter& p) {
             const QColor c(20, 20, 170);
             p.setPen(kOutline);
             p.setBrush(QColor(250, 200, 120));
             p.drawRect(10, 8, 4, 4);
             p.setPen(c);
             p.drawLine(12, 1, 12, 4);
             p.drawLine(12, 15, 12, 18);
             p.drawLine(3, 10, 6, 10);
             p.drawLine(18, 10, 21, 10);
             arrowHead(p, QPointF(12, 7), QPointF(0, 1), 2.5, c);
             arrowHead(p, QPointF(12, 13), QPointF(0, -1), 2.5, c);
             arrowHead(p, QPointF(9, 10), QPointF(1, 0), 2.5, c);
             arrowHead(p, QPointF(15, 10), QPointF(-1, 0), 2.5, c);
         }),
         out("buttons/pinch.png"));
    save(spiral(true), out("buttons/twirl_right.png"));
    save(spiral(false), out("buttons/twirl_left.png"));
    save(glyph([](QPainter& p) {
             // A hand pointing to the left, finger out.
             p.setPen(kOutline);
             p.setBrush(QColor(250, 215, 175));
             p.drawRect(1, 6, 11, 3);   // index finger
             p.drawRect(10, 5, 9, 11);  // palm
             p.drawRect(8, 9, 3, 2);    // knuckles
             p.drawRect(8, 11, 3, 2);
             p.drawRect(9, 13, 3, 2);
             p.setBrush(QColor(60, 100, 200));
             p.drawRect(19, 4, 4, 13);  // cuff
         }),
         out("buttons/smear.png"));
    save(glyph([](QPainter& p) {
             p.setPen(QPen(Qt::black, 2));
             p.drawLine(4, 17, 20, 3);
         }),
         out("buttons/line.png"));
    save(glyph([](QPainter& p) {
             // A pencil pointing down to the left.
             p.setPen(kOutline);
             p.setBrush(QColor(240, 190, 40));
             QPolygon body;
             body << QPoint(8, 16) << QPoint(19, 5) << QPoint(22, 8) << QPoint(11, 19);
             p.drawPolygon(body);
             p.setBrush(QColor(240, 210, 170));
             QPolygon tip;
             tip << QPoint(8, 16) << QPoint(11, 19) << QPoint(3, 19) << QPoint(4, 19);
             p.drawPolygon(tip);
             p.setPen(Qt::black);
             p.drawPoint(3, 18);
             p.setBrush(QColor(230, 120, 140));
             p.setPen(kOutline);
             QPolygon rubber;
             rubber << QPoint(19, 5) << QPoint(21, 3) << QPoint(23, 5) << QPoint(22, 8);
             p.drawPolygon(rubber);
         }),
         out("buttons/pen.png"));
    save(glyph([](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::black);
             p.drawRect(4, 2, 16, 3);
             p.drawRect(10, 5, 4, 13);
             p.drawRect(8, 16, 8, 2);
         }),
         out("buttons/text.png"));

    save(penCursorPlane(false), out("cursors/PEN.png"));
    save(penCursorPlane(true), out("cursors/PEN-mask.png"));
}

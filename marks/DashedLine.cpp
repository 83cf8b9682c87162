#include "marks/DashedLine.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

namespace pindle {

namespace {

// Rows of the mask are drawn in bands of at most this many bytes, so a long line on a
// large picture needs little memory.
constexpr qsizetype kBandBytes = 4 * 1024 * 1024;

}  // namespace

void drawDashedLine(Picture& picture, QPoint from, QPoint to, int width, Colour c) {
    if (picture.isEmpty() || width < 1) return;
    // The line's pixels are found by drawing it in white into a black mask of its bounding
    // box (grown by the pen's width), cut to the picture. Every band draws the whole line
    // with the same pen, so the dashes continue across the bands.
    const int margin = width + 2;
    const QRect box = QRect(from, to).normalized().adjusted(-margin, -margin, margin, margin);
    const QRect area = box.intersected(QRect(0, 0, picture.width(), picture.height()));
    if (area.isEmpty()) return;

    QPen pen(Qt::white, width, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    const int bandHeight =
        static_cast<int>(std::clamp<qsizetype>(kBandBytes / (area.width() * 4), 1, area.height()));
    QImage mask(area.width(), bandHeight, QImage::Format_RGB32);
    for (int bandTop = area.top(); bandTop <= area.bottom(); bandTop += bandHeight) {
        mask.fill(Qt::black);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(pen);
            painter.translate(-area.left(), -bandTop);
            painter.drawLine(from, to);
        }
        const int rows = std::min(bandHeight, area.bottom() + 1 - bandTop);
        for (int row = 0; row < rows; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
            for (int column = 0; column < area.width(); ++column)
                if (qRed(line[column]) != 0)
                    picture.setPixel(area.left() + column, bandTop + row, c);
        }
    }
}

}  // namespace pindle

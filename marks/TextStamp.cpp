/*
 * Renders text offscreen without antialiasing, so every pixel is either the font's colour or a
 * background, then copies only the font-coloured pixels into the picture. textLabelSize and
 * renderTextLabel share the same flags and the same antialias-free font, so a size measured by one
 * fits what the other draws; stampText renders at whatever size it is given.
 */
#include "marks/TextStamp.h"

#include <QFontMetrics>
#include <QPainter>

#include "marks/QtColour.h"

namespace pindle {

namespace {

// Used by both measuring and drawing, so any change here changes both together; tabs are expanded
// in each.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

QFont withoutAntialiasing(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

QSize textLabelSize(const QString& text, const QFont& font) {
    // Empty text has zero size, which stampText in turn treats as nothing to stamp.
    if (text.isEmpty()) return QSize(0, 0);
    const QFontMetrics metrics(withoutAntialiasing(font));
    return metrics.boundingRect(QRect(), kTextFlags, text).size();
}

QImage renderTextLabel(const QString& text, const QFont& font, QColor fontColour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // An empty size gives a null image, returned as it is.
    if (image.isNull()) return image;
    // Any background but the font's own colour: the stamp picks out the font's colour.
    const QColor ink = fontColour.toRgb();
    // White ink gets a black background and every other colour a white one, so the background can
    // never match the ink.
    const QColor background = ink == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(withoutAntialiasing(font));
    painter.setPen(ink);
    painter.drawText(QRect(QPoint(0, 0), size), kTextFlags, text);
    return image;
}

void stampText(Picture& picture, const QString& text, const QFont& font, QColor fontColour,
               QSize size, int left, int top) {
    if (size.isEmpty() || text.isEmpty()) return;
    const QImage label = renderTextLabel(text, font, fontColour, size);
    // Format_RGB32 pixels carry full alpha, as QColor::rgb() does, so exact equality picks out
    // only letter pixels.
    const QRgb ink = fontColour.toRgb().rgb();
    const Colour colour = fromQColor(fontColour);
    for (int row = 0; row < label.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(label.constScanLine(row));
        for (int column = 0; column < label.width(); ++column)
            if (line[column] == ink)
                picture.setPixel(static_cast<std::int64_t>(left) + column,
                                 static_cast<std::int64_t>(top) + row, colour);
    }
}

}  // namespace pindle

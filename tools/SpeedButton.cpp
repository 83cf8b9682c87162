/*
 * Draws a small fixed-size button showing a glyph image with one colour keyed out. loadGlyph makes
 * each pixel matching the image's bottom-left pixel fully transparent. The constructor loads the
 * glyph and a disabled glyph, taken from a second path or derived through QIcon's disabled mode.
 * paintEvent draws a Windows-style frame, sunken while the button is down or checked, and centres
 * the glyph inside it.
 */
#include "tools/SpeedButton.h"

#include <qdrawutil.h>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace pindle {

QPixmap loadGlyph(const QString& path) {
    QImage image(path);
    // A missing or unreadable file gives an empty pixmap, and the button then draws only its
    // frame.
    if (image.isNull()) return {};
    // ARGB32 stores each pixel as one QRgb word, so the scan lines can be rewritten in place
    // below.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Only pixels exactly equal to this colour become transparent, including the corner pixel
    // itself.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

SpeedButton::SpeedButton(QWidget* parent, const QString& glyphPath,
                         const QString& disabledGlyphPath)
    : QAbstractButton(parent), glyph_(loadGlyph(glyphPath)) {
    disabledGlyph_ = disabledGlyphPath.isEmpty()
                         ? QIcon(glyph_).pixmap(glyph_.size(), QIcon::Disabled)
                         : loadGlyph(disabledGlyphPath);
    // Every speed button is 25 by 21 pixels, whatever its glyph size.
    setFixedSize(25, 21);
    // Clicking the button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool down = isDown() || isChecked();
    // A button held pressed in its group shows a light checked fill, as desktop buttons do.
    const QBrush fill = isChecked() && !isDown() ? QBrush(palette().color(QPalette::Light))
                                                 : palette().brush(QPalette::Button);
    qDrawWinButton(&painter, rect(), palette(), down, &fill);
    const QPixmap& glyph = isEnabled() ? glyph_ : disabledGlyph_;
    // For a 16 by 16 glyph, x is (25 - 16) / 2 = 4, or 5 while the button is pressed, so the glyph
    // appears to sink with the frame.
    const int offset = down ? 1 : 0;
    painter.drawPixmap((width() - glyph.width()) / 2 + offset,
                       (height() - glyph.height()) / 2 + offset, glyph);
}

}  // namespace pindle

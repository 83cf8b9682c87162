/*
 * Loads button pictures with their key colour made transparent, and paints SpeedButton as a
 * classic raised button. The constructor loads the normal picture, then either loads the disabled
 * one or derives it through QIcon's Disabled mode. paintEvent picks one of them by isEnabled.
 */
#include "platform/SpeedButton.h"

#include <qdrawutil.h>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace pindle {

namespace {

QString doubleSizePath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path + QStringLiteral("@2x")
                   : path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

}  // namespace

QPixmap loadGlyph(const QString& path) {
    QImage image;
    // The @2x file is tried only on a screen scaled above 1; if it does not load, the plain file
    // is loaded instead.
    if (qApp && qApp->devicePixelRatio() > 1 && image.load(doubleSizePath(path)))
        image.setDevicePixelRatio(2);
    else
        image.load(path);
    if (image.isNull()) return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The lower-left pixel's colour is the key, and every pixel equal to it, anywhere in the
    // picture, becomes fully transparent.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(image.devicePixelRatio());
    return pixmap;
}

SpeedButton::SpeedButton(QWidget* parent, const QString& glyphPath,
                         const QString& disabledGlyphPath)
    : QAbstractButton(parent), glyph_(loadGlyph(glyphPath)) {
    disabledGlyph_ =
        disabledGlyphPath.isEmpty()
            ? QIcon(glyph_).pixmap(glyph_.deviceIndependentSize().toSize(), QIcon::Disabled)
            : loadGlyph(disabledGlyphPath);
    setFixedSize(25, 21);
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
    const int offset = down ? 1 : 0;
    // Centring uses the device-independent size, so an @2x picture is placed like a 1x one.
    const QSize size = glyph.deviceIndependentSize().toSize();
    painter.drawPixmap((width() - size.width()) / 2 + offset,
                       (height() - size.height()) / 2 + offset, glyph);
}

}  // namespace pindle

// Text of a metafile: decoded by its character set, measured and drawn with Qt's fonts.
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringDecoder>

#include "files/WmfDevice.h"

#include <algorithm>
#include <cmath>

namespace pindle::files::wmf {

namespace {

QString decodeText(const char* text, int charset) {
    const char* encoding = nullptr;
    switch (charset) {
        case 128:
            encoding = "Shift_JIS";
            break;
        case 129:
            encoding = "EUC-KR";
            break;
        case 134:
            encoding = "GBK";
            break;
        case 136:
            encoding = "Big5";
            break;
        case 161:
            encoding = "windows-1253";
            break;
        case 162:
            encoding = "windows-1254";
            break;
        case 177:
            encoding = "windows-1255";
            break;
        case 178:
            encoding = "windows-1256";
            break;
        case 186:
            encoding = "windows-1257";
            break;
        case 204:
            encoding = "windows-1251";
            break;
        case 238:
            encoding = "windows-1250";
            break;
        case 2:
            break;  // symbol fonts: the codes are the glyphs
        default:
            encoding = "windows-1252";
            break;
    }
    if (encoding != nullptr) {
        QStringDecoder decoder(encoding);
        if (decoder.isValid()) return decoder.decode(QByteArrayView(text));
    }
    return QString::fromLatin1(text);
}

// The face the file names, with its weight and slant; Qt falls back to a font the machine
// has when there is no such face.
QFont fontFor(const wmfFont* f) {
    QFont font(QString::fromLatin1(f->lfFaceName ? f->lfFaceName : ""));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f->lfWeight, 1, 1000)));
    font.setItalic(f->lfItalic != 0);
    return font;
}

// libwmf asks for a font when the file selects one; the answer it keeps is ours to give, and
// drawText picks the face itself, so nothing needs to be loaded here.
void mapFont(wmfAPI*, wmfFont*) {}

// The width of a string at an unstretched size of 1, for the text's box: measured at a
// large size so that the rounding of advances does not show.
float stringWidth(wmfAPI* api, wmfFont* f, char* text) {
    constexpr int kMeasureSize = 1000;
    if (f == nullptr || text == nullptr) return 0;
    try {
        QFont font = fontFor(f);
        font.setPixelSize(kMeasureSize);
        return static_cast<float>(
            QFontMetricsF(font).horizontalAdvance(decodeText(text, f->lfCharSet)) / kMeasureSize);
    } catch (const std::exception&) {
        api->err = wmf_E_InsMem;
        return 0;
    }
}

}  // namespace

void drawText(wmfAPI* api, wmfDrawText_t* text) {
    guarded(api, [&](Canvas& canvas) {
        if (text->str == nullptr || text->dc->font == nullptr) return;
        const wmfFont* f = text->dc->font;
        QPainter& painter = canvas.painter();
        const QTransform map = canvas.mapFor(text->dc);
        painter.save();
        if (text->flags & ETO_OPAQUE)
            painter.fillRect(map.mapRect(rect(text->TL, text->BR)), colourOf(&text->dc->bgcolor));
        if (text->dc->bgmode == OPAQUE) {
            QPolygonF box;
            box << point(text->bbox.TL) << point(text->bbox.TR) << point(text->bbox.BR)
                << point(text->bbox.BL);
            QPainterPath background;
            background.addPolygon(map.map(box));
            painter.fillPath(background, colourOf(&text->dc->bgcolor));
        }
        QFont font = fontFor(f);
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(text->font_height * std::abs(map.m22())))));
        font.setUnderline(f->lfUnderline != 0);
        font.setStrikeOut(f->lfStrikeOut != 0);
        if (text->font_ratio > 0 && std::abs(map.m22()) > 0)
            font.setStretch(
                std::clamp(static_cast<int>(std::lround(100 * text->font_ratio *
                                                        std::abs(map.m11()) / std::abs(map.m22()))),
                           1, 4000));
        painter.setFont(font);
        painter.setPen(colourOf(&text->dc->textcolor));
        painter.translate(map.map(point(text->pt)));
        painter.rotate(-f->lfEscapement / 10.0);
        painter.drawText(QPointF(0, 0), decodeText(text->str, f->lfCharSet));
        painter.restore();
    });
}

void useQtFonts(wmfAPI* api) {
    auto* fonts = static_cast<wmfFontData*>(api->font_data);
    if (fonts == nullptr) return;
    fonts->map = mapFont;
    fonts->stringwidth = stringWidth;
}

}  // namespace pindle::files::wmf

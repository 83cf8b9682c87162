// Windows metafiles (WMF): libwmf reads the records and keeps the device context (objects,
// mapping, clipping); the drawing itself is ours, with Qt's painter on a white image. (The
// raster device that comes with libwmf leaves ellipses unfilled and misdraws chords.)
//
// Qt's headers come first: libwmf's define U8, U16, ... as macros.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QStringDecoder>
#include <QTransform>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/QtPicture.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

constexpr std::uint64_t kMaxMetafileBytes = 256u << 20;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr double kPixelsPerInch = 96.0;
// Mapping modes whose scale comes from the window and viewport extents.
constexpr unsigned kIsotropic = 7;
constexpr unsigned kAnisotropic = 8;
// Bitmaps inside a metafile are read with our BMP reader, within a smaller limit.
constexpr std::int64_t kMaxEmbeddedBitmapPixels = std::int64_t{1} << 26;

// libwmf's error reports go to a stream of ours, so that they become the message.
class ErrorLog {
  public:
    ErrorLog() : file_(::open_memstream(&text_, &size_)) {}
    ~ErrorLog() {
        if (file_) std::fclose(file_);
        std::free(text_);
    }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    std::FILE* file() const { return file_; }
    // The first report, without libwmf's "ERROR: file (line): " prefix and trailing "!".
    std::string firstReport() {
        if (!file_) return {};
        std::fflush(file_);
        std::string all(text_ ? text_ : "", size_);
        std::string line = all.substr(0, all.find('\n'));
        const std::size_t colon = line.find("): ");
        if (colon != std::string::npos) line = line.substr(colon + 3);
        while (!line.empty() && (line.back() == '!' || line.back() == ' ')) line.pop_back();
        return line;
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// Where the drawing goes: libwmf's device coordinates are the logical ones less the
// window origin, times the device context's pixel size. A placeable file's box (logical
// units) becomes the whole picture; without one, the box libwmf found around the drawing.
struct Frame {
    bool placeable = false;
    double left = 0, top = 0, right = 1, bottom = 1;  // logical (placeable) or device units
};

// The canvas of one play: the image, the painter and the mapping.
class Canvas {
  public:
    Canvas(int width, int height, const Frame& frame)
        : image_(width, height, QImage::Format_RGB32), frame_(frame) {
        if (image_.isNull()) throw std::bad_alloc();
        image_.fill(Qt::white);
        painter_.begin(&image_);
    }
    QImage finish() {
        painter_.end();
        return image_;
    }

    // The device-to-picture map for the device context's state now.
    QTransform mapFor(const wmfDC* dc) const {
        const double w = image_.width();
        const double h = image_.height();
        if (!frame_.placeable) {
            const double sx = w / (frame_.right - frame_.left);
            const double sy = h / (frame_.bottom - frame_.top);
            return QTransform(sx, 0, 0, sy, -frame_.left * sx, -frame_.top * sy);
        }
        double px = dc->pixel_width;
        double py = dc->pixel_height;
        const bool scaled = dc->map_mode == kIsotropic || dc->map_mode == kAnisotropic;
        if (!scaled && dc->Window.width < 0) px = -px;
        if (!scaled && dc->Window.height < 0) py = -py;
        if (px == 0 || py == 0) return QTransform();
        const double kx = w / (frame_.right - frame_.left);
        const double ky = h / (frame_.bottom - frame_.top);
        // logical = device / p + window origin; picture = (logical - frame corner) * k
        return QTransform(kx / px, 0, 0, ky / py, (dc->Window.Ox - frame_.left) * kx,
                          (dc->Window.Oy - frame_.top) * ky);
    }

    QPainter& painter() { return painter_; }
    QImage& image() { return image_; }

  private:
    QImage image_;
    QPainter painter_;
    Frame frame_;
};

// What libwmf keeps for the device layer: a pointer to the canvas of the play.
struct DeviceData {
    Canvas* canvas;
    char failure[256];
};

DeviceData* deviceOf(wmfAPI* api) {
    return static_cast<DeviceData*>(api->device_data);
}

// Every callback runs inside this guard: no C++ exception may cross libwmf's C frames.
template <typename F>
void guarded(wmfAPI* api, F&& draw) {
    DeviceData* device = deviceOf(api);
    if (device == nullptr || device->canvas == nullptr || api->err != wmf_E_None) return;
    try {
        draw(*device->canvas);
    } catch (const std::bad_alloc&) {
        api->err = wmf_E_InsMem;
    } catch (const std::exception& e) {
        std::snprintf(device->failure, sizeof device->failure, "%s", e.what());
        api->err = wmf_E_DeviceError;
    }
}

QColor colourOf(const wmfRGB* rgb) {
    return QColor(rgb->r, rgb->g, rgb->b);
}

// Average scale of a map, for pen widths and font sizes.
double scaleOf(const QTransform& map) {
    return (std::abs(map.m11()) + std::abs(map.m22())) / 2;
}

QPointF point(const wmfD_Coord& c) {
    return QPointF(c.x, c.y);
}

QRectF rect(const wmfD_Coord& tl, const wmfD_Coord& br) {
    return QRectF(point(tl), point(br)).normalized();
}

// Raster operations of the pen and brush, as far as a painter has them.
bool applyRop2(QPainter& painter, const wmfDC* dc, QColor* colour) {
    switch (dc->ROPmode) {
        case R2_NOP:
            return false;
        case R2_BLACK:
            *colour = Qt::black;
            break;
        case R2_WHITE:
            *colour = Qt::white;
            break;
        case R2_NOT:
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            break;
        case R2_XORPEN:
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case R2_MASKPEN:
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case R2_MERGEPEN:
            painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        case R2_NOTCOPYPEN:
            painter.setCompositionMode(QPainter::RasterOp_NotSource);
            break;
        default:
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
    }
    return true;
}

QPen penFor(QPainter& painter, const wmfDC* dc, const QTransform& map) {
    const wmfPen* pen = dc->pen;
    if (pen == nullptr || WMF_PEN_STYLE(pen) == PS_NULL) return Qt::NoPen;
    QColor colour = colourOf(&pen->lopnColor);
    if (!applyRop2(painter, dc, &colour)) return Qt::NoPen;
    // Widths are in device units; a pen of up to one device pixel is one picture pixel.
    const double width = std::max(1.0, WMF_PEN_WIDTH(pen) * scaleOf(map));
    QPen qpen(colour, width <= 1.0 ? 0.0 : width);
    switch (WMF_PEN_STYLE(pen)) {
        case PS_DASH:
            qpen.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
        case PS_ALTERNATE:
            qpen.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            qpen.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            qpen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            qpen.setStyle(Qt::SolidLine);
            break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
        case PS_ENDCAP_SQUARE:
            qpen.setCapStyle(Qt::SquareCap);
            break;
        case PS_ENDCAP_FLAT:
            qpen.setCapStyle(Qt::FlatCap);
            break;
        default:
            qpen.setCapStyle(Qt::RoundCap);
            break;
    }
    switch (WMF_PEN_JOIN(pen)) {
        case PS_JOIN_BEVEL:
            qpen.setJoinStyle(Qt::BevelJoin);
            break;
        case PS_JOIN_MITER:
            qpen.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            qpen.setJoinStyle(Qt::RoundJoin);
            break;
    }
    return qpen;
}

// A bitmap read by readBitmap: what libwmf keeps in wmfBMP::data.
struct Bitmap {
    QImage image;
};

QBrush brushFor(const wmfDC* dc) {
    const wmfBrush* brush = dc->brush;
    if (brush == nullptr) return Qt::NoBrush;
    const QColor colour = colourOf(&brush->lbColor);
    switch (WMF_BRUSH_STYLE(brush)) {
        case BS_NULL:
            return Qt::NoBrush;
        case BS_HATCHED:
            switch (WMF_BRUSH_HATCH(brush)) {
                case HS_HORIZONTAL:
                    return QBrush(colour, Qt::HorPattern);
                case HS_VERTICAL:
                    return QBrush(colour, Qt::VerPattern);
                case HS_FDIAGONAL:
                    return QBrush(colour, Qt::FDiagPattern);
                case HS_BDIAGONAL:
                    return QBrush(colour, Qt::BDiagPattern);
                case HS_CROSS:
                    return QBrush(colour, Qt::CrossPattern);
                default:
                    return QBrush(colour, Qt::DiagCrossPattern);
            }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
        case BS_PATTERN8X8:
        case BS_DIBPATTERN8X8:
            if (const auto* bitmap = static_cast<const Bitmap*>(brush->bmp.data))
                return QBrush(bitmap->image);
            return QBrush(colour);
        default:
            return QBrush(colour);
    }
}

// Fills and outlines `path` (device coordinates) as the device context says.
void drawPath(Canvas& canvas, const wmfDC* dc, QPainterPath path, bool fill) {
    QPainter& painter = canvas.painter();
    const QTransform map = canvas.mapFor(dc);
    path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const QPainterPath mapped = map.map(path);
    painter.save();
    if (fill) {
        const QBrush brush = brushFor(dc);
        if (brush.style() != Qt::NoBrush) {
            // A hatched brush on an opaque background fills the gaps with its colour.
            if (brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern &&
                dc->bgmode == OPAQUE)
                painter.fillPath(mapped, colourOf(&dc->bgcolor));
            painter.fillPath(mapped, brush);
        }
    }
    const QPen pen = penFor(painter, dc, map);
    if (pen.style() != Qt::NoPen) painter.strokePath(mapped, pen);
    painter.restore();
}

enum class ArcKind { Open, Pie, Chord };

// libwmf gives the start and end points relative to the centre; the arc runs from start to
// end clockwise in device coordinates (y down).
void drawArc(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind) {
    guarded(api, [&](Canvas& canvas) {
        const QRectF box = rect(arc->TL, arc->BR);
        const double start = std::atan2(-arc->start.y, arc->start.x) * 180 / M_PI;
        double end = std::atan2(-arc->end.y, arc->end.x) * 180 / M_PI;
        double sweep = start - end;  // clockwise on screen: the angle decreases
        while (sweep <= 0) sweep += 360;
        QPainterPath path;
        if (kind == ArcKind::Pie)
            path.moveTo(box.center());
        else
            path.arcMoveTo(box, start);
        path.arcTo(box, start, -sweep);
        if (kind != ArcKind::Open) path.closeSubpath();
        drawPath(canvas, arc->dc, path, kind != ArcKind::Open);
    });
}

extern "C" {

void deviceOpen(wmfAPI*) {}
void deviceClose(wmfAPI*) {}
void deviceBegin(wmfAPI*) {}
void deviceEnd(wmfAPI*) {}
void floodFill(wmfAPI*, wmfFlood_t*) {}  // not drawn: rare, and unbounded in cost

void drawPixel(wmfAPI* api, wmfDrawPixel_t* p) {
    guarded(api, [&](Canvas& canvas) {
        const QTransform map = canvas.mapFor(p->dc);
        const QRectF r = map.mapRect(QRectF(p->pt.x, p->pt.y, p->pixel_width, p->pixel_height));
        canvas.painter().fillRect(r.isEmpty() ? QRectF(r.topLeft(), QSizeF(1, 1)) : r,
                                  colourOf(&p->color));
    });
}

void drawPie(wmfAPI* api, wmfDrawArc_t* arc) {
    drawArc(api, arc, ArcKind::Pie);
}
void drawChord(wmfAPI* api, wmfDrawArc_t* arc) {
    drawArc(api, arc, ArcKind::Chord);
}
void drawOpenArc(wmfAPI* api, wmfDrawArc_t* arc) {
    drawArc(api, arc, ArcKind::Open);
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* arc) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path;
        path.addEllipse(rect(arc->TL, arc->BR));
        drawPath(canvas, arc->dc, path, true);
    });
}

void drawLine(wmfAPI* api, wmfDrawLine_t* line) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path(point(line->from));
        path.lineTo(point(line->to));
        drawPath(canvas, line->dc, path, false);
    });
}

QPolygonF polygonOf(const wmfD_Coord* pts, unsigned count) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(count));
    for (unsigned i = 0; i < count; ++i) polygon << point(pts[i]);
    return polygon;
}

void drawPolyline(wmfAPI* api, wmfPolyLine_t* poly) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path;
        path.addPolygon(polygonOf(poly->pt, poly->count));
        drawPath(canvas, poly->dc, path, false);
    });
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* poly) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path;
        path.addPolygon(polygonOf(poly->pt, poly->count));
        path.closeSubpath();
        drawPath(canvas, poly->dc, path, true);
    });
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path;
        for (unsigned i = 0; i < poly->npoly; ++i) {
            if (poly->pt[i] == nullptr) continue;
            path.addPolygon(polygonOf(poly->pt[i], poly->count[i]));
            path.closeSubpath();
        }
        drawPath(canvas, poly->dc, path, true);
    });
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath path;
        if (r->width > 0 && r->height > 0)
            path.addRoundedRect(rect(r->TL, r->BR), r->width / 2, r->height / 2);
        else
            path.addRect(rect(r->TL, r->BR));
        drawPath(canvas, r->dc, path, true);
    });
}

// Pattern fills of a rectangle (PatBlt).
void ropDraw(wmfAPI* api, wmfROP_Draw_t* rop) {
    guarded(api, [&](Canvas& canvas) {
        QPainter& painter = canvas.painter();
        const QRectF r = canvas.mapFor(rop->dc).mapRect(rect(rop->TL, rop->BR));
        painter.save();
        switch (rop->ROP) {
            case BLACKNESS:
                painter.fillRect(r, Qt::black);
                break;
            case WHITENESS:
                painter.fillRect(r, Qt::white);
                break;
            case DSTINVERT:
                painter.setCompositionMode(QPainter::RasterOp_NotDestination);
                painter.fillRect(r, Qt::white);
                break;
            case PATINVERT:
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                painter.fillRect(r, brushFor(rop->dc));
                break;
            default:
                painter.fillRect(r, brushFor(rop->dc));
                break;
        }
        painter.restore();
    });
}

// Bitmaps are device-independent bitmaps without their file header: given one, they are
// a BMP file for our reader, which checks every size in them.
void bitmapRead(wmfAPI* api, wmfBMP_Read_t* read) {
    read->bmp.data = nullptr;
    read->bmp.width = 0;
    read->bmp.height = 0;
    if (read->buffer == nullptr || read->length < 16) return;
    try {
        const std::uint8_t* dib = read->buffer;
        const std::uint32_t headerSize = le32(dib);
        std::uint64_t colours = 0;
        std::uint64_t masks = 0;
        int bits = 0;
        if (headerSize == 12) {
            bits = le16(dib + 10);
            colours = bits <= 8 ? (std::uint64_t{3} << bits) : 0;  // 3-byte entries
        } else if (headerSize >= 40 && static_cast<std::size_t>(read->length) >= 40) {
            bits = le16(dib + 14);
            const std::uint32_t compression = le32(dib + 16);
            const std::uint32_t used = le32(dib + 32);
            colours = std::uint64_t{used != 0 ? used : bits <= 8 ? 1u << bits : 0} * 4;
            if (headerSize == 40 && (compression == 3 || compression == 6))
                masks = compression == 3 ? 12 : 16;
        } else {
            return;
        }
        std::vector<std::uint8_t> file(14);
        file[0] = 'B';
        file[1] = 'M';
        const std::uint64_t offBits = 14 + headerSize + masks + colours;
        for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<std::uint8_t>(offBits >> (8 * i));
        file.insert(file.end(), dib, dib + read->length);
        MemorySource source(file);
        ReadLimits limits;
        limits.maxPixels = kMaxEmbeddedBitmapPixels;
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->image = toQImage(readBmp(source, limits));
        if (bitmap->image.isNull() || bitmap->image.width() > 0xFFFF ||
            bitmap->image.height() > 0xFFFF)
            return;
        read->bmp.width = static_cast<unsigned short>(bitmap->image.width());
        read->bmp.height = static_cast<unsigned short>(bitmap->image.height());
        read->bmp.data = bitmap.release();
    } catch (const std::exception&) {
        // A bitmap that cannot be read is left out of the drawing.
        (void)api;
    }
}

void bitmapFree(wmfAPI*, wmfBMP* bmp) {
    delete static_cast<Bitmap*>(bmp->data);
    bmp->data = nullptr;
}

void bitmapDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    guarded(api, [&](Canvas& canvas) {
        const auto* bitmap = static_cast<const Bitmap*>(draw->bmp.data);
        if (bitmap == nullptr) return;
        const QRectF source(draw->crop.x, draw->crop.y, draw->crop.w, draw->crop.h);
        const QRectF target(draw->pt.x, draw->pt.y, draw->crop.w * draw->pixel_width,
                            draw->crop.h * draw->pixel_height);
        canvas.painter().drawImage(canvas.mapFor(draw->dc).mapRect(target.normalized()),
                                   bitmap->image, source);
    });
}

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
        QFont font(QString::fromLatin1(f->lfFaceName ? f->lfFaceName : ""));
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(text->font_height * std::abs(map.m22())))));
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f->lfWeight, 1, 1000)));
        font.setItalic(f->lfItalic != 0);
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

void userDataNothing(wmfAPI*, wmfUserData_t*) {}

QRegion regionOf(const QTransform& map, const wmfPolyRectangle_t* r) {
    QRegion region;
    for (unsigned i = 0; i < r->count; ++i)
        region += map.mapRect(rect(r->TL[i], r->BR[i])).toAlignedRect();
    return region;
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* r) {
    guarded(api, [&](Canvas& canvas) {
        const QTransform map = canvas.mapFor(r->dc);
        const QRegion outer = regionOf(map, r);
        const QRect inner =
            outer.boundingRect().adjusted(static_cast<int>(r->width * std::abs(map.m11())),
                                          static_cast<int>(r->height * std::abs(map.m22())),
                                          -static_cast<int>(r->width * std::abs(map.m11())),
                                          -static_cast<int>(r->height * std::abs(map.m22())));
        QPainterPath frame;
        frame.addRegion(outer.subtracted(QRegion(inner)));
        canvas.painter().fillPath(frame, brushFor(r->dc));
    });
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* r) {
    guarded(api, [&](Canvas& canvas) {
        QPainterPath area;
        area.addRegion(regionOf(canvas.mapFor(r->dc), r));
        canvas.painter().fillPath(area, brushFor(r->dc));
    });
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* r) {
    guarded(api, [&](Canvas& canvas) {
        if (r->count == 0)
            canvas.painter().setClipping(false);
        else
            canvas.painter().setClipRegion(regionOf(canvas.mapFor(r->dc), r));
    });
}

// Installs the device layer; libwmf calls this from wmf_api_create.
void qtDevice(wmfAPI* api) {
    auto* fr = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* device = static_cast<DeviceData*>(wmf_malloc(api, sizeof(DeviceData)));
    if (api->err != wmf_E_None || fr == nullptr || device == nullptr) return;
    *fr = wmfFunctionReference{};
    fr->device_open = deviceOpen;
    fr->device_close = deviceClose;
    fr->device_begin = deviceBegin;
    fr->device_end = deviceEnd;
    fr->flood_interior = floodFill;
    fr->flood_exterior = floodFill;
    fr->draw_pixel = drawPixel;
    fr->draw_pie = drawPie;
    fr->draw_chord = drawChord;
    fr->draw_arc = drawOpenArc;
    fr->draw_ellipse = drawEllipse;
    fr->draw_line = drawLine;
    fr->poly_line = drawPolyline;
    fr->draw_polygon = drawPolygon;
    fr->draw_polypolygon = drawPolyPolygon;
    fr->draw_rectangle = drawRectangle;
    fr->rop_draw = ropDraw;
    fr->bmp_draw = bitmapDraw;
    fr->bmp_read = bitmapRead;
    fr->bmp_free = bitmapFree;
    fr->draw_text = drawText;
    fr->udata_init = userDataNothing;
    fr->udata_copy = userDataNothing;
    fr->udata_set = userDataNothing;
    fr->udata_free = userDataNothing;
    fr->region_frame = regionFrame;
    fr->region_paint = regionPaint;
    fr->region_clip = regionClip;
    api->function_reference = fr;
    device->canvas = nullptr;
    device->failure[0] = '\0';
    api->device_data = device;
}

}  // extern "C"

class Player {
  public:
    explicit Player(ErrorLog& log) {
        wmfAPI_Options options{};
        options.function = qtDevice;
        options.error_out = log.file();
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG |
                                    (log.file() ? WMF_OPT_LOG_ERROR : 0);
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None || api_->device_data == nullptr) {
            if (api_) wmf_api_destroy(api_);
            api_ = nullptr;
            throw FileError("The metafile renderer could not start");
        }
    }
    ~Player() {
        if (api_) wmf_api_destroy(api_);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    wmfAPI* api() const { return api_; }

  private:
    wmfAPI* api_ = nullptr;
};

[[noreturn]] void fail(wmf_error_t error, ErrorLog& log, const DeviceData* device) {
    if (error == wmf_E_InsMem) throw std::bad_alloc();
    if (device != nullptr && device->failure[0] != '\0') throw FileError(device->failure);
    if (error == wmf_E_EOF) throw FileError("The WMF file is truncated");
    const std::string report = log.firstReport();
    throw FileError(report.empty() ? "Damaged WMF file" : "Damaged WMF file: " + report);
}

std::int64_t pixels(double units, double unitsPerInch) {
    return std::llround(std::fabs(units) * kPixelsPerInch / unitsPerInch);
}

// Record functions the lenient pass looks at.
constexpr std::uint16_t kEof = 0x0000;
constexpr std::uint16_t kDeleteObject = 0x01F0;
constexpr std::uint16_t kSelectObject = 0x012D;
constexpr std::uint16_t kCreateRegion = 0x06FF;
constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
constexpr std::uint16_t kRegionUsers[] = {0x012C, 0x0228, 0x0429, 0x012A, 0x012B};

void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Windows plays a metafile record by record and skips one that fails; libwmf stops at the
// first. So the records it would stop at where Windows goes on are handled first: a
// select or delete of an object number the file never has is dropped, and regions (whose
// records libwmf cannot read) become empty brushes, which keeps the object numbers, and
// are neither filled nor used to clip. Anything structurally damaged is left as it is,
// for libwmf to report.
std::vector<std::uint8_t> lenientRecords(const std::vector<std::uint8_t>& data) {
    std::size_t start = data.size() >= 22 && le32(data.data()) == kPlaceableKey ? 22 : 0;
    if (data.size() < start + 18) return data;
    const std::size_t headerBytes = std::size_t{le16(&data[start + 2])} * 2;
    const unsigned objects = le16(&data[start + 10]);
    if (headerBytes < 18 || data.size() < start + headerBytes) return data;
    std::vector<std::uint8_t> out(data.begin(),
                                  data.begin() + static_cast<long>(start + headerBytes));
    std::size_t p = start + headerBytes;
    while (p + 6 <= data.size()) {
        const std::uint64_t bytes = std::uint64_t{le32(&data[p])} * 2;
        const std::uint16_t function = le16(&data[p + 4]);
        if (bytes < 6 || bytes > data.size() - p) break;
        const std::uint8_t* record = &data[p];
        bool keep = true;
        if ((function == kDeleteObject || function == kSelectObject) && bytes >= 8 &&
            le16(record + 6) >= objects)
            keep = false;
        if (std::find(std::begin(kRegionUsers), std::end(kRegionUsers), function) !=
            std::end(kRegionUsers))
            keep = false;
        if (function == kCreateRegion) {
            keep = false;
            const std::uint16_t emptyBrush[] = {7, 0, kCreateBrushIndirect, 1 /* BS_NULL */, 0,
                                                0, 0};
            for (std::uint16_t w : emptyBrush) putWord(out, w);
        }
        if (keep) out.insert(out.end(), record, record + bytes);
        p += static_cast<std::size_t>(bytes);
        if (function == kEof) break;
    }
    out.insert(out.end(), data.begin() + static_cast<long>(p), data.end());
    // The header's size, in 16-bit words, follows the records.
    const std::uint32_t words = static_cast<std::uint32_t>((out.size() - start) / 2);
    for (int i = 0; i < 4; ++i) out[start + 6 + i] = static_cast<std::uint8_t>(words >> (8 * i));
    return out;
}

}  // namespace

Picture readWmf(ByteSource& source, const ReadLimits& limits) {
    std::vector<std::uint8_t> data = source.all(kMaxMetafileBytes, "The metafile is too large");
    if (data.empty()) throw FileError("The file is empty");

    // The placeable header (a common prefix) gives the size: a box in logical units and
    // how many of them make an inch.
    Frame frame;
    std::int64_t width = -1;
    std::int64_t height = -1;
    if (data.size() >= 22 && le32(data.data()) == kPlaceableKey) {
        const std::uint8_t* p = data.data();
        frame.placeable = true;
        frame.left = static_cast<std::int16_t>(le16(p + 6));
        frame.top = static_cast<std::int16_t>(le16(p + 8));
        frame.right = static_cast<std::int16_t>(le16(p + 10));
        frame.bottom = static_cast<std::int16_t>(le16(p + 12));
        const int inch = le16(p + 14);
        if (inch == 0) throw FileError("Damaged WMF file: 0 units per inch");
        width = pixels(frame.right - frame.left, inch);
        height = pixels(frame.bottom - frame.top, inch);
        checkPictureSize(width, height, limits);
        if (width == 0 || height == 0) throw FileError("The metafile has no size");
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw FileError("Drawing a WMF file needs the graphical environment");

    data = lenientRecords(data);
    ErrorLog log;
    Player player(log);
    wmfAPI* api = player.api();
    DeviceData* device = deviceOf(api);
    wmf_error_t error = wmf_mem_open(api, data.data(), static_cast<long>(data.size()));
    if (error != wmf_E_None) fail(error, log, device);
    wmfD_Rect box{};
    error = wmf_scan(api, 0, &box);
    if (error != wmf_E_None) fail(error, log, device);
    if (!frame.placeable) {
        // No placeable header: the size libwmf derives from the drawing, which is mapped
        // onto the whole picture. libwmf truncates; asked at 256 times the resolution, the
        // size can be rounded.
        unsigned int w = 0;
        unsigned int h = 0;
        error = wmf_display_size(api, &w, &h, kPixelsPerInch * 256, kPixelsPerInch * 256);
        if (error != wmf_E_None) fail(error, log, device);
        width = (w + 128) / 256;
        height = (h + 128) / 256;
        checkPictureSize(width, height, limits);
        if (width == 0 || height == 0 || !(box.BR.x > box.TL.x) || !(box.BR.y > box.TL.y))
            throw FileError("The metafile has no size");
        frame.left = box.TL.x;
        frame.top = box.TL.y;
        frame.right = box.BR.x;
        frame.bottom = box.BR.y;
    }

    Canvas canvas(static_cast<int>(width), static_cast<int>(height), frame);
    device->canvas = &canvas;
    error = wmf_play(api, 0, &box);
    device->canvas = nullptr;
    if (error != wmf_E_None) fail(error, log, device);
    return fromQImageOnWhite(canvas.finish());
}

}  // namespace pindle::files

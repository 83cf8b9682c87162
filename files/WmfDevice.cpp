// The drawing calls of the device we give libwmf (see WmfDevice.h).
#include "files/WmfDevice.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QStringDecoder>

#include <libwmf/macro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "files/FileErrors.h"
#include "files/QtPicture.h"
#include "files/Readers.h"

namespace pindle::files::wmf {

namespace {

// Mapping modes whose scale comes from the window and viewport extents.
constexpr unsigned kIsotropic = 7;
// Under these two modes, mapFor does not flip the pixel sizes for a negative window extent.
constexpr unsigned kAnisotropic = 8;
// Bitmaps inside a metafile are read with our BMP reader, within a smaller limit.
constexpr std::int64_t kMaxEmbeddedBitmapPixels = std::int64_t{1} << 26;

}  // namespace

// A null image means QImage could not allocate the pixels, which is reported as bad_alloc. The
// image starts white so anything that no record draws stays white, and the painter stays active on
// it until finish().
Canvas::Canvas(int width, int height, const Frame& frame)
    : image_(width, height, QImage::Format_RGB32), frame_(frame) {
    if (image_.isNull()) throw std::bad_alloc();
    image_.fill(Qt::white);
    painter_.begin(&image_);
}

// The painter is ended before the image is handed out, so every drawing is in it; the canvas must
// not be drawn on afterwards.
QImage Canvas::finish() {
    painter_.end();
    return image_;
}

QTransform Canvas::mapFor(const wmfDC* dc) const {
    const double w = image_.width();
    const double h = image_.height();
    // Without a placeable header, the frame is stretched onto the image: a frame of 0 to 1000 by 0
    // to 500 on a 200 × 100 image gives a scale of 0.2 on both axes and no offset.
    if (!frame_.placeable) {
        const double sx = w / (frame_.right - frame_.left);
        const double sy = h / (frame_.bottom - frame_.top);
        return QTransform(sx, 0, 0, sy, -frame_.left * sx, -frame_.top * sy);
    }
    // With a placeable header, device units are divided by libwmf's pixel size to get logical
    // units and shifted by the window origin, then moved by the frame corner and scaled onto the
    // image.
    double px = dc->pixel_width;
    double py = dc->pixel_height;
    const bool scaled = dc->map_mode == kIsotropic || dc->map_mode == kAnisotropic;
    if (!scaled && dc->Window.width < 0) px = -px;
    if (!scaled && dc->Window.height < 0) py = -py;
    // A zero pixel size would divide by zero, so the identity map is used instead.
    if (px == 0 || py == 0) return QTransform();
    // A frame from 0 to 1000 on a 200-wide image gives kx 0.2; with a pixel width of 1 and a
    // window origin of 0, device x 500 lands at 100.
    const double kx = w / (frame_.right - frame_.left);
    const double ky = h / (frame_.bottom - frame_.top);
    // logical = device / p + window origin; picture = (logical - frame corner) * k
    return QTransform(kx / px, 0, 0, ky / py, (dc->Window.Ox - frame_.left) * kx,
                      (dc->Window.Oy - frame_.top) * ky);
}

namespace {

// Average scale of a map, for pen widths and font sizes.
double scaleOf(const QTransform& map) {
    // Scales of 0.2 and 0.4 average to 0.3, so a pen 10 units wide becomes 3 pixels.
    return (std::abs(map.m11()) + std::abs(map.m22())) / 2;
}

// Raster operations of the pen and brush, as far as a painter has them.
bool applyRop2(QPainter& painter, const wmfDC* dc, QColor* colour) {
    // Returns false for R2_NOP, so nothing is drawn. R2_BLACK and R2_WHITE replace the colour, and
    // the others set a composition mode that drawPath's save and restore undo. Modes that are not
    // listed draw normally.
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
    // A missing or PS_NULL pen, or R2_NOP, gives NoPen, so the outline is skipped.
    if (pen == nullptr || WMF_PEN_STYLE(pen) == PS_NULL) return Qt::NoPen;
    QColor colour = colourOf(&pen->lopnColor);
    if (!applyRop2(painter, dc, &colour)) return Qt::NoPen;
    // Widths are in device units; a pen of up to one device pixel is one picture pixel.
    const double width = std::max(1.0, WMF_PEN_WIDTH(pen) * scaleOf(map));
    // A width of 0 is Qt's cosmetic pen, one pixel wide under any transform; a pen 5 units wide at
    // scale 0.5 is 2.5 pixels.
    QPen qpen(colour, width <= 1.0 ? 0.0 : width);
    // Any other style draws a solid line; the caps and joins below likewise default to round.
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
    // Held through wmfBMP::data from bitmapRead until bitmapFree deletes it.
    QImage image;
};

QBrush brushFor(const wmfDC* dc) {
    const wmfBrush* brush = dc->brush;
    if (brush == nullptr) return Qt::NoBrush;
    const QColor colour = colourOf(&brush->lbColor);
    // Pattern brushes use the bitmap that bitmapRead made, or the plain colour when none was read;
    // unknown hatches become a diagonal cross and other styles a solid brush.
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
    // The path comes in device coordinates and is mapped once, for both the fill and the outline.
    path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const QPainterPath mapped = map.map(path);
    // Saved and restored so a composition mode set for the outline does not reach later records.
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
    // The pen is made after the fill, so a raster operation it sets applies to the outline only.
    const QPen pen = penFor(painter, dc, map);
    if (pen.style() != Qt::NoPen) painter.strokePath(mapped, pen);
    painter.restore();
}

enum class ArcKind { Open, Pie, Chord };

// libwmf gives the start and end points relative to the centre; the arc runs from start to
// end clockwise in device coordinates (y down).
void drawArc(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind) {
    // atan2 on a negated y turns device angles (y down) into Qt's counter-clockwise degrees. A
    // start of (1, 0) gives 0 and an end of (0, 1) gives −90, so the sweep is 90 and arcTo runs 90
    // degrees clockwise; equal points give a full 360.
    guarded(api, [&](Canvas& canvas) {
        const QRectF box = rect(arc->TL, arc->BR);
        const double start = std::atan2(-arc->start.y, arc->start.x) * 180 / M_PI;
        double end = std::atan2(-arc->end.y, arc->end.x) * 180 / M_PI;
        double sweep = start - end;  // clockwise on screen: the angle decreases
        while (sweep <= 0) sweep += 360;
        QPainterPath path;
        // A pie starts at the centre, so closing it adds both radii; a chord starts on the arc, so
        // closing it adds the straight chord.
        if (kind == ArcKind::Pie)
            path.moveTo(box.center());
        else
            path.arcMoveTo(box, start);
        path.arcTo(box, start, -sweep);
        if (kind != ArcKind::Open) path.closeSubpath();
        drawPath(canvas, arc->dc, path, kind != ArcKind::Open);
    });
}

// There is nothing to do at these points of playback; they fill the required slots.
void deviceOpen(wmfAPI*) {}
void deviceClose(wmfAPI*) {}
void deviceBegin(wmfAPI*) {}
void deviceEnd(wmfAPI*) {}
void floodFill(wmfAPI*, wmfFlood_t*) {}  // not drawn: rare, and unbounded in cost

void drawPixel(wmfAPI* api, wmfDrawPixel_t* p) {
    guarded(api, [&](Canvas& canvas) {
        const QTransform map = canvas.mapFor(p->dc);
        // The pixel is a device rectangle of libwmf's pixel size; if it maps to nothing, it still
        // paints one picture pixel.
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
        // Lines and polylines are outlined only, never filled.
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
            // Missing point lists are skipped. All rings share one path, so the fill rule decides
            // which overlaps are holes.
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
        // A nonzero width and height give the size of the corner ellipse, halved into the radii Qt
        // takes; otherwise the corners are square.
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
        // DSTINVERT inverts the area whatever colour is painted, since NotDestination ignores the
        // source; rop codes that are not listed fill with the current brush.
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
    // Cleared first so every early return, including a caught throw, leaves libwmf without a
    // bitmap.
    read->bmp.data = nullptr;
    read->bmp.width = 0;
    read->bmp.height = 0;
    // 16 bytes cover the core header's fields read below; the info header is checked against 40
    // bytes separately.
    if (read->buffer == nullptr || read->length < 16) return;
    try {
        const std::uint8_t* dib = read->buffer;
        const std::uint32_t headerSize = le32(dib);
        std::uint64_t colours = 0;
        std::uint64_t masks = 0;
        int bits = 0;
        if (headerSize == 12) {
            bits = le16(dib + 10);
            // Core header: 3-byte palette entries, 2^bits of them up to 8 bits, so 8 bits gives
            // 768 bytes; more bits have no palette.
            colours = bits <= 8 ? (std::uint64_t{3} << bits) : 0;  // 3-byte entries
        } else if (headerSize >= 40 && static_cast<std::size_t>(read->length) >= 40) {
            bits = le16(dib + 14);
            const std::uint32_t compression = le32(dib + 16);
            const std::uint32_t used = le32(dib + 32);
            // Info header: 4-byte entries, either the stated count or else 2^bits up to 8 bits, so
            // 4 bits with no count stated gives 64 bytes.
            colours = std::uint64_t{used != 0 ? used : bits <= 8 ? 1u << bits : 0} * 4;
            // For compressions 3 and 6 behind a bare 40-byte header, 12 or 16 bytes of masks sit
            // between the header and the palette.
            if (headerSize == 40 && (compression == 3 || compression == 6))
                masks = compression == 3 ? 12 : 16;
        } else {
            return;
        }
        std::vector<std::uint8_t> file(14);
        file[0] = 'B';
        file[1] = 'M';
        // Offset of the pixels: the 14-byte file header, then the DIB header, masks and palette;
        // an 8-bit bitmap with a 40-byte header gives 14 + 40 + 1024 = 1078.
        const std::uint64_t offBits = 14 + headerSize + masks + colours;
        // Written little-endian at bytes 10 to 13; the size field of the file header stays zero.
        for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<std::uint8_t>(offBits >> (8 * i));
        file.insert(file.end(), dib, dib + read->length);
        MemorySource source(file);
        ReadLimits limits;
        limits.maxPixels = kMaxEmbeddedBitmapPixels;
        auto bitmap = std::make_unique<Bitmap>();
        // Read through the program's BMP reader with a limit of 2^26 pixels; a larger or broken
        // bitmap throws and is left out.
        bitmap->image = toQImage(readBmp(source, limits));
        // libwmf keeps the sizes as unsigned short, so a bitmap more than 65535 pixels wide or
        // high is left out rather than cut.
        if (bitmap->image.isNull() || bitmap->image.width() > 0xFFFF ||
            bitmap->image.height() > 0xFFFF)
            return;
        read->bmp.width = static_cast<unsigned short>(bitmap->image.width());
        read->bmp.height = static_cast<unsigned short>(bitmap->image.height());
        // From here on, the Bitmap is held by libwmf until bitmapFree.
        read->bmp.data = bitmap.release();
    } catch (const std::exception&) {
        // A bitmap that cannot be read is left out of the drawing.
        (void)api;
    }
}

void bitmapFree(wmfAPI*, wmfBMP* bmp) {
    delete static_cast<Bitmap*>(bmp->data);
    // Nulled so a second free of the same wmfBMP deletes nothing.
    bmp->data = nullptr;
}

void bitmapDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    guarded(api, [&](Canvas& canvas) {
        const auto* bitmap = static_cast<const Bitmap*>(draw->bmp.data);
        if (bitmap == nullptr) return;
        const QRectF source(draw->crop.x, draw->crop.y, draw->crop.w, draw->crop.h);
        // The crop is in bitmap pixels; the target is the crop scaled by the device pixel size,
        // then mapped. normalized keeps a negative pixel size from giving a negative rectangle.
        const QRectF target(draw->pt.x, draw->pt.y, draw->crop.w * draw->pixel_width,
                            draw->crop.h * draw->pixel_height);
        canvas.painter().drawImage(canvas.mapFor(draw->dc).mapRect(target.normalized()),
                                   bitmap->image, source);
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
        // The frame is the region less its bounding box shrunk by the frame size in picture
        // pixels: a frame width of 2 at scale 3 keeps a 6-pixel band on each side.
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
        // An empty list turns clipping off; otherwise the new clip replaces any earlier one rather
        // than narrowing it.
        if (r->count == 0)
            canvas.painter().setClipping(false);
        else
            canvas.painter().setClipRegion(regionOf(canvas.mapFor(r->dc), r));
    });
}

}  // namespace

void qtDevice(wmfAPI* api) {
    auto* fr = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* device = static_cast<DeviceData*>(wmf_malloc(api, sizeof(DeviceData)));
    // If either allocation failed, or libwmf already holds an error, nothing is installed.
    if (api->err != wmf_E_None || fr == nullptr || device == nullptr) return;
    *fr = wmfFunctionReference{};
    // Drawing calls go to the canvas; flood fills, the device hooks and user data do nothing.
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
    // The device data starts with no canvas and an empty failure text.
    device->canvas = nullptr;
    device->failure[0] = '\0';
    api->device_data = device;
}

}  // namespace pindle::files::wmf

#pragma once

// The drawing device we give libwmf: libwmf reads the records and keeps the device context
// (objects, mapping, clipping) and calls the device to draw; it draws with Qt's painter on a
// white image. (The raster device that comes with libwmf leaves ellipses unfilled and
// misdraws chords.)
//
// Qt's headers come first: libwmf's define U8, U16, ... as macros.
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <cstdio>
#include <exception>
#include <new>

namespace pindle::files::wmf {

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
    // Throws std::bad_alloc when the image cannot be allocated.
    Canvas(int width, int height, const Frame& frame);
    QImage finish();

    // The device-to-picture map for the device context's state now.
    QTransform mapFor(const wmfDC* dc) const;

    QPainter& painter() { return painter_; }

  private:
    QImage image_;
    QPainter painter_;
    Frame frame_;
};

// What libwmf keeps for the device layer: the canvas of the play (none while scanning) and
// the reason a drawing call failed, if one did.
struct DeviceData {
    Canvas* canvas;
    char failure[256];
};

inline DeviceData* deviceOf(wmfAPI* api) {
    return static_cast<DeviceData*>(api->device_data);
}

// Every drawing call runs inside this guard: no C++ exception may cross libwmf's C frames.
// A failure stops the play: libwmf sees the error, the reason is kept for the message.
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

inline QColor colourOf(const wmfRGB* rgb) {
    return QColor(rgb->r, rgb->g, rgb->b);
}

inline QPointF point(const wmfD_Coord& c) {
    return QPointF(c.x, c.y);
}

inline QRectF rect(const wmfD_Coord& tl, const wmfD_Coord& br) {
    return QRectF(point(tl), point(br)).normalized();
}

// Installs the device layer; libwmf calls this from wmf_api_create (WMF_OPT_FUNCTION).
void qtDevice(wmfAPI* api);

// Text: drawn with Qt's fonts (WmfText.cpp).
void drawText(wmfAPI* api, wmfDrawText_t* text);

// Replaces libwmf's font lookup, which needs its own Type 1 fonts on disk, with Qt's: text
// is measured and drawn with the fonts the machine has, and a file without text needs none.
void useQtFonts(wmfAPI* api);

}  // namespace pindle::files::wmf

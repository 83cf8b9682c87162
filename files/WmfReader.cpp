// Windows metafiles (WMF): libwmf reads the records and keeps the device context; our device
// (WmfDevice.h) draws. Run in the metafile helper, never in the program (MetafileDrawing.h).
//
// Qt's headers come first: libwmf's define U8, U16, ... as macros.
#include <QGuiApplication>

#include "files/WmfDevice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/MetafileDrawing.h"
#include "files/WmfRecords.h"

namespace pindle::files {

namespace {

// The pixel size of a placeable picture is its width in logical units times this over the file's
// units per inch; for example, 2880 units at 1440 per inch give 192 pixels.
constexpr double kPixelsPerInch = 96.0;

// libwmf's error reports go to a stream of ours, so that they become the message.
class ErrorLog {
  public:
    // If the memory stream cannot be opened, file_ stays null: error logging is then left off (see
    // the flags below), and firstReport gives an empty string.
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
        // Flushing updates text_ and size_ to what libwmf has written so far; text_ can still be
        // null if nothing was written.
        std::fflush(file_);
        std::string all(text_ ? text_ : "", size_);
        std::string line = all.substr(0, all.find('\n'));
        // For example, "ERROR: meta.c (88): Bad record!" becomes "Bad record".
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

class Player {
  public:
    // Creates libwmf's API with our device installer, so that qtDevice runs inside wmf_api_create
    // and sets device_data.
    explicit Player(ErrorLog& log) {
        wmfAPI_Options options{};
        options.function = wmf::qtDevice;
        options.error_out = log.file();
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG |
                                    (log.file() ? WMF_OPT_LOG_ERROR : 0);
        // A null device_data means the device layer was not installed even though creation
        // reported success, so the half-made API is destroyed and the play never starts.
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None || api_->device_data == nullptr) {
            if (api_) wmf_api_destroy(api_);
            api_ = nullptr;
            throw FileError("The metafile renderer could not start");
        }
        // Runs after creation because the font data it patches exists only once wmf_api_create has
        // returned.
        wmf::useQtFonts(api_);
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

// Checks run in order: memory first, then a reason kept by guarded, then truncation, then libwmf's
// first logged report.
[[noreturn]] void fail(wmf_error_t error, ErrorLog& log, const wmf::DeviceData* device) {
    if (error == wmf_E_InsMem) throw std::bad_alloc();
    if (device != nullptr && device->failure[0] != '\0') throw FileError(device->failure);
    if (error == wmf_E_EOF) throw FileError("The WMF file is truncated");
    const std::string report = log.firstReport();
    throw FileError(report.empty() ? "Damaged WMF file" : "Damaged WMF file: " + report);
}

std::int64_t pixels(double units, double unitsPerInch) {
    // fabs makes a box given right-to-left or bottom-to-top come out the same size.
    return std::llround(std::fabs(units) * kPixelsPerInch / unitsPerInch);
}

}  // namespace

void drawWmf(const std::vector<std::uint8_t>& file, const ReadLimits& limits, RowSink& sink) {
    if (file.empty()) throw FileError("The file is empty");

    // The placeable header (a common prefix) gives the size: a box in logical units and
    // how many of them make an inch.
    wmf::Frame frame;
    std::int64_t width = -1;
    std::int64_t height = -1;
    // The header holds signed 16-bit box edges at bytes 6 to 12 and the units per inch at byte 14.
    if (file.size() >= 22 && le32(file.data()) == wmf::kPlaceableKey) {
        const std::uint8_t* p = file.data();
        frame.placeable = true;
        frame.left = static_cast<std::int16_t>(le16(p + 6));
        frame.top = static_cast<std::int16_t>(le16(p + 8));
        frame.right = static_cast<std::int16_t>(le16(p + 10));
        frame.bottom = static_cast<std::int16_t>(le16(p + 12));
        const int inch = le16(p + 14);
        // This check comes before pixels(), which divides by the units per inch.
        if (inch == 0) throw FileError("Damaged WMF file: 0 units per inch");
        width = pixels(frame.right - frame.left, inch);
        height = pixels(frame.bottom - frame.top, inch);
        checkPictureSize(width, height, limits);
        if (width == 0 || height == 0) throw FileError("The metafile has no size");
    }
    // The Qt painter and fonts used while drawing need a QGuiApplication, not just a core
    // application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw FileError("Drawing a WMF file needs the graphical environment");

    std::vector<std::uint8_t> data = wmf::lenientRecords(file);
    ErrorLog log;
    Player player(log);
    wmfAPI* api = player.api();
    wmf::DeviceData* device = wmf::deviceOf(api);
    // libwmf reads straight from data, which stays alive until this function returns.
    wmf_error_t error = wmf_mem_open(api, data.data(), static_cast<long>(data.size()));
    if (error != wmf_E_None) fail(error, log, device);
    wmfD_Rect box{};
    // The scan gives the drawing's box in device units; play draws nothing while device->canvas is
    // null.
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
        // For example, w = 24448 at 256 times the resolution is 95.5 pixels, and (24448 + 128) /
        // 256 rounds it to 96.
        width = (w + 128) / 256;
        height = (h + 128) / 256;
        checkPictureSize(width, height, limits);
        // A box with no positive width or height would give the Frame mapping nothing to scale, so
        // it is refused even when the pixel size is not zero.
        if (width == 0 || height == 0 || !(box.BR.x > box.TL.x) || !(box.BR.y > box.TL.y))
            throw FileError("The metafile has no size");
        frame.left = box.TL.x;
        frame.top = box.TL.y;
        frame.right = box.BR.x;
        frame.bottom = box.BR.y;
    }

    wmf::Canvas canvas(static_cast<int>(width), static_cast<int>(height), frame);
    // The canvas is set only for the play and cleared before fail() can throw, so no pointer to
    // this stack object outlives it.
    device->canvas = &canvas;
    error = wmf_play(api, 0, &box);
    device->canvas = nullptr;
    if (error != wmf_E_None) fail(error, log, device);
    // The canvas is opaque (drawn on white): its colours are the pixels.
    const QImage image = canvas.finish();
    sink.start(image.width(), image.height());
    // One RGB buffer of 3 bytes per pixel is reused for every row that goes to the sink.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(qRed(in[x]));
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(qBlue(in[x]));
        }
        sink.row(y, row.data());
    }
}

void drawMetafile(MetafileKind kind, const std::vector<std::uint8_t>& data,
                  const ReadLimits& limits, RowSink& sink) {
    if (kind == MetafileKind::Wmf)
        drawWmf(data, limits, sink);
    else
        drawEmf(data, limits, sink);
}

Picture drawMetafile(MetafileKind kind, const std::vector<std::uint8_t>& data,
                     const ReadLimits& limits) {
    // Collects the rows into a Picture sized by start(); each row is written across the picture's
    // full width.
    class PictureSink : public RowSink {
      public:
        void start(int width, int height) override { picture = Picture(width, height); }
        void row(int y, const std::uint8_t* rgb) override {
            picture.writeRow(y, 0, picture.width(), rgb);
        }
        Picture picture;
    } sink;
    drawMetafile(kind, data, limits, sink);
    return std::move(sink.picture);
}

}  // namespace pindle::files

// Windows metafiles (WMF) through libwmf, drawn by its raster (gd) device.
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "main/files/FileErrors.h"
#include "main/files/Readers.h"

namespace pindle::files {

namespace {

constexpr std::uint64_t kMaxMetafileBytes = 256u << 20;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr double kPixelsPerInch = 96.0;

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

class Player {
  public:
    explicit Player(ErrorLog& log) {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        options.error_out = log.file();
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG |
                                    (log.file() ? WMF_OPT_LOG_ERROR : 0);
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) {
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

[[noreturn]] void fail(wmf_error_t error, ErrorLog& log) {
    const std::string report = log.firstReport();
    if (error == wmf_E_InsMem) throw std::bad_alloc();
    if (error == wmf_E_EOF) throw FileError("The WMF file is truncated");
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

    // The placeable header (a common prefix) gives the size: a box in units, units per inch.
    std::int64_t width = -1;
    std::int64_t height = -1;
    if (data.size() >= 22 && le32(data.data()) == kPlaceableKey) {
        const std::uint8_t* p = data.data();
        const int left = static_cast<std::int16_t>(le16(p + 6));
        const int top = static_cast<std::int16_t>(le16(p + 8));
        const int right = static_cast<std::int16_t>(le16(p + 10));
        const int bottom = static_cast<std::int16_t>(le16(p + 12));
        const int inch = le16(p + 14);
        if (inch == 0) throw FileError("Damaged WMF file: 0 units per inch");
        width = pixels(right - left, inch);
        height = pixels(bottom - top, inch);
        checkPictureSize(width, height, limits);
    }

    data = lenientRecords(data);
    ErrorLog log;
    Player player(log);
    wmfAPI* api = player.api();
    wmf_error_t error = wmf_mem_open(api, data.data(), static_cast<long>(data.size()));
    if (error != wmf_E_None) fail(error, log);
    wmfD_Rect box{};
    error = wmf_scan(api, 0, &box);
    if (error != wmf_E_None) fail(error, log);
    if (width < 0) {
        // No placeable header: the size libwmf derives from the drawing.
        // libwmf truncates; asked at 256 times the resolution, the size can be rounded.
        unsigned int w = 0;
        unsigned int h = 0;
        error = wmf_display_size(api, &w, &h, kPixelsPerInch * 256, kPixelsPerInch * 256);
        if (error != wmf_E_None) fail(error, log);
        width = (w + 128) / 256;
        height = (h + 128) / 256;
        checkPictureSize(width, height, limits);
    }
    if (width == 0 || height == 0) throw FileError("The metafile has no size");

    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    device->bbox = box;
    device->width = static_cast<unsigned int>(width);
    device->height = static_cast<unsigned int>(height);
    error = wmf_play(api, 0, &box);
    if (error != wmf_E_None) fail(error, log);
    const int* argb = device->gd_image ? wmf_gd_image_pixels(device->gd_image) : nullptr;
    if (argb == nullptr) throw FileError("The metafile could not be drawn");

    // gd's pixels: 7-bit transparency (0 opaque, 127 clear) over red, green, blue.
    const int w = static_cast<int>(width);
    Picture picture(w, static_cast<int>(height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        const int* in = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const unsigned p = static_cast<unsigned>(in[x]);
            const unsigned opacity = 127 - ((p >> 24) & 0x7F);
            const unsigned white = 255 * (127 - opacity);
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                row[static_cast<std::size_t>(x) * 3 + c] =
                    static_cast<std::uint8_t>((v * opacity + white + 63) / 127);
            }
        }
        picture.writeRow(y, 0, w, row.data());
    }
    return picture;
}

}  // namespace pindle::files

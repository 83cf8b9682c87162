// WebP files through libwebp: lossless, with the photo's EXIF and XMP as chunks.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/ColourProfile.h"
#include "files/ExifBlock.h"
#include "files/FileErrors.h"
#include "files/Writers.h"
#include "files/XmpPacket.h"

namespace pindle::files {

namespace {

constexpr int kMaxWebpSide = 16383;

struct WebpFree {
    void operator()(std::uint8_t* p) const { WebPFree(p); }
};
struct MuxDelete {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

}  // namespace

void writeWebp(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata) {
    if (picture.isEmpty()) throw EmptyPictureError();
    const int width = picture.width();
    const int height = picture.height();
    if (width > kMaxWebpSide || height > kMaxWebpSide)
        throw FileError("A WebP file holds at most 16383 x 16383 pixels");
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3 *
                                  static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        picture.readRow(y, 0, width, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &encoded);
    std::unique_ptr<std::uint8_t, WebpFree> owned(encoded);
    if (size == 0 || encoded == nullptr) throw FileError("The WebP file cannot be encoded");
    rgb = {};

    WebPData assembled{encoded, size};
    WebPData muxed{nullptr, 0};
    // The photo's EXIF and XMP as the JPEG writer keeps them: orientation 1, since the pixels
    // are written upright, and no thumbnail of the picture as it came. The colour space is
    // said to be sRGB by the EXIF tag where the photo had one, else by an sRGB profile.
    const std::vector<std::uint8_t> exif = exifForSaving(metadata.exif, width, height);
    const std::vector<std::uint8_t> xmp = xmpForSaving(metadata.xmp);
    if (!exif.empty() || !xmp.empty()) {
        std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
        if (!mux) throw std::bad_alloc();
        const std::vector<std::uint8_t>& srgb = srgbProfileBytes();
        const bool saysSrgb = !exif.empty() && exifHasColourSpace(metadata.exif);
        const WebPData image{encoded, size};
        const WebPData exifData{exif.data(), exif.size()};
        const WebPData xmpData{xmp.data(), xmp.size()};
        const WebPData profileData{srgb.data(), srgb.size()};
        if (WebPMuxSetImage(mux.get(), &image, 0) != WEBP_MUX_OK ||
            (!exif.empty() && WebPMuxSetChunk(mux.get(), "EXIF", &exifData, 1) != WEBP_MUX_OK) ||
            (!xmp.empty() && WebPMuxSetChunk(mux.get(), "XMP ", &xmpData, 1) != WEBP_MUX_OK) ||
            (!saysSrgb && !srgb.empty() &&
             WebPMuxSetChunk(mux.get(), "ICCP", &profileData, 1) != WEBP_MUX_OK) ||
            WebPMuxAssemble(mux.get(), &muxed) != WEBP_MUX_OK)
            throw FileError("The WebP file cannot be put together");
        assembled = muxed;
    }
    const std::size_t written = std::fwrite(assembled.bytes, 1, assembled.size, out);
    WebPDataClear(&muxed);
    if (written != assembled.size) throw FileError("The WebP file cannot be written");
}

}  // namespace pindle::files

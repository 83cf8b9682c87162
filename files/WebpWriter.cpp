// WebP files through libwebp: lossless, with the photo's EXIF and XMP as chunks.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

constexpr int kMaxWebpSide = 16383;

struct WebpFree {
    void operator()(std::uint8_t* p) const { WebPFree(p); }
};
struct MuxDelete {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

// The EXIF block with its orientation (tag 0x0112 of the first IFD) set to 1: the pixels
// are written upright. A block that cannot be read is left as it is.
std::vector<std::uint8_t> uprightExif(std::vector<std::uint8_t> exif) {
    const std::size_t n = exif.size();
    if (n < 8) return exif;
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    if (!little && !(exif[0] == 'M' && exif[1] == 'M')) return exif;
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? exif[at] | exif[at + 1] << 8 : exif[at] << 8 | exif[at + 1];
    };
    const std::size_t ifd = little ? (std::size_t{exif[4]} | std::size_t{exif[5]} << 8 |
                                      std::size_t{exif[6]} << 16 | std::size_t{exif[7]} << 24)
                                   : (std::size_t{exif[4]} << 24 | std::size_t{exif[5]} << 16 |
                                      std::size_t{exif[6]} << 8 | std::size_t{exif[7]});
    if (ifd < 8 || ifd > n - 2) return exif;
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        if (entry + 12 > n) break;
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            exif[entry + 8] = little ? 1 : 0;
            exif[entry + 9] = little ? 0 : 1;
        }
    }
    return exif;
}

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
    if (!metadata.exif.empty() || !metadata.xmp.empty()) {
        std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
        if (!mux) throw std::bad_alloc();
        const std::vector<std::uint8_t> exif = uprightExif(metadata.exif);
        const WebPData image{encoded, size};
        const WebPData exifData{exif.data(), exif.size()};
        const WebPData xmpData{metadata.xmp.data(), metadata.xmp.size()};
        if (WebPMuxSetImage(mux.get(), &image, 0) != WEBP_MUX_OK ||
            (!exif.empty() && WebPMuxSetChunk(mux.get(), "EXIF", &exifData, 1) != WEBP_MUX_OK) ||
            (!metadata.xmp.empty() &&
             WebPMuxSetChunk(mux.get(), "XMP ", &xmpData, 1) != WEBP_MUX_OK) ||
            WebPMuxAssemble(mux.get(), &muxed) != WEBP_MUX_OK)
            throw FileError("The WebP file cannot be put together");
        assembled = muxed;
    }
    const std::size_t written = std::fwrite(assembled.bytes, 1, assembled.size, out);
    WebPDataClear(&muxed);
    if (written != assembled.size) throw FileError("The WebP file cannot be written");
}

}  // namespace pindle::files

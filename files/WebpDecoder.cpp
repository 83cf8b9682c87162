// WebP through libwebp: a still picture is decoded at once, an animation's first frame through
// the animation decoder (which composes it on the canvas). Transparency is drawn on white.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "files/FileErrors.h"
#include "files/OnWhite.h"
#include "files/PhotoDecoders.h"

namespace pindle::files {

namespace {

// These free the demuxer and the animation decoder on every exit, including throws.
struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

std::vector<std::uint8_t> chunk(const WebPDemuxer* demux, const char* fourcc) {
    WebPChunkIterator it;
    std::vector<std::uint8_t> bytes;
    // Only the first chunk of that name is taken; without one, the result is empty. The iterator
    // is released either way.
    if (WebPDemuxGetChunk(demux, fourcc, 1, &it))
        bytes.assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

// RGBA rows, 4 bytes a pixel, into the picture on white.
void placeRgba(Picture& picture, const std::uint8_t* rgba, std::size_t stride) {
    // One scratch buffer serves every row.
    std::vector<std::uint8_t> piece;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = rgba + stride * static_cast<std::size_t>(y);
        writeRowInPieces(picture, y, piece, [&](int x0, int count, std::uint8_t* rgb) {
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* p = row + (x0 + i) * 4;
                rgb[i * 3] = onWhite(p[0], p[3]);
                rgb[i * 3 + 1] = onWhite(p[1], p[3]);
                rgb[i * 3 + 2] = onWhite(p[2], p[3]);
            }
        });
    }
}

}  // namespace

DecodedPhoto decodeWebp(const std::vector<std::uint8_t>& data, const ReadLimits& limits) {
    const WebPData bytes{data.data(), data.size()};
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&bytes));
    if (!demux) throw FileError("Damaged WebP file: no valid header");
    const int width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    // Sizes that are zero, or that turn negative as int, are refused before the limit check.
    if (width <= 0 || height <= 0) throw FileError("Damaged WebP file: no picture size");
    checkPictureSize(width, height, limits);

    DecodedPhoto decoded;
    // Only the first frame of an animation is decoded, already composed on the canvas by the
    // animation decoder; its timestamp is not used.
    if (flags & ANIMATION_FLAG) {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) throw FileError("libwebp cannot be used");
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        std::unique_ptr<WebPAnimDecoder, AnimDeleter> anim(WebPAnimDecoderNew(&bytes, &options));
        if (!anim) throw FileError("Damaged WebP file: the animation cannot be read");
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        // A null canvas is refused, as well as a failed call.
        if (!WebPAnimDecoderGetNext(anim.get(), &canvas, &timestamp) || canvas == nullptr)
            throw FileError("Damaged WebP file: the first frame cannot be decoded");
        decoded.photo.picture = Picture(width, height);
        placeRgba(decoded.photo.picture, canvas, static_cast<std::size_t>(width) * 4);
    } else {
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) throw FileError("libwebp cannot be used");
        // The still picture's own header is read so that its size can be compared with the
        // demuxer's.
        if (WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK)
            throw FileError("Damaged WebP file: no valid header");
        if (config.input.width != width || config.input.height != height)
            throw FileError("Damaged WebP file: the sizes disagree");
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        // A width of 300 and a height of 200 give a stride of 1200 and 240,000 bytes.
        std::vector<std::uint8_t> rgba(stride * static_cast<std::size_t>(height));
        config.output.colorspace = MODE_RGBA;
        // Decodes straight into rgba: with external memory, libwebp writes into the given buffer,
        // stride and size instead of allocating.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = rgba.data();
        config.output.u.RGBA.stride = static_cast<int>(stride);
        config.output.u.RGBA.size = rgba.size();
        const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
        // Called before the status checks so nothing is left allocated when one of them throws;
        // rgba itself belongs to the vector.
        WebPFreeDecBuffer(&config.output);
        if (status == VP8_STATUS_OUT_OF_MEMORY) throw std::bad_alloc();
        if (status == VP8_STATUS_NOT_ENOUGH_DATA)
            throw FileError("Damaged WebP file: The file is truncated");
        if (status != VP8_STATUS_OK)
            throw FileError("Damaged WebP file: the picture cannot be decoded");
        // The picture is made only after the decode succeeds, so a failed decode allocates just
        // the RGBA buffer.
        decoded.photo.picture = Picture(width, height);
        placeRgba(decoded.photo.picture, rgba.data(), stride);
    }
    // The chunks come from the container for still and animated files alike; a missing one leaves
    // its field empty.
    decoded.photo.metadata.icc = chunk(demux.get(), "ICCP");
    decoded.photo.metadata.exif = chunk(demux.get(), "EXIF");
    decoded.photo.metadata.xmp = chunk(demux.get(), "XMP ");
    // Some writers keep the "Exif\0\0" of JPEG's APP1 in front of the TIFF structure.
    auto& exif = decoded.photo.metadata.exif;
    // A 20-byte chunk that starts with "Exif\0\0" keeps its last 14 bytes, which start with the
    // TIFF byte order.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0)
        exif.erase(exif.begin(), exif.begin() + 6);
    return decoded;
}

}  // namespace pindle::files

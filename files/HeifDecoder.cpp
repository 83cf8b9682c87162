// HEIF, HEIC and AVIF through libheif: the primary image, grids put together, rotation,
// mirroring and crop applied by libheif. Deeper samples are scaled to 8 bits; alpha is drawn
// on white.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/NclxProfile.h"
#include "files/OnWhite.h"
#include "files/PhotoDecoders.h"

namespace pindle::files {

namespace {

// Context, Handle and Image own libheif objects and free them when decodeHeif leaves, whether by
// return or by a thrown error. Context allocates in its initializer, and decodeHeif checks for a
// null result. Handle and Image start null until libheif fills them.
struct Context {
    heif_context* ctx = heif_context_alloc();
    ~Context() { heif_context_free(ctx); }
};
struct Handle {
    heif_image_handle* handle = nullptr;
    ~Handle() { heif_image_handle_release(handle); }
};
struct Image {
    heif_image* image = nullptr;
    ~Image() { heif_image_release(image); }
};

// A libheif allocation failure becomes std::bad_alloc, and any other non-Ok code becomes a
// FileError carrying libheif's message, or "unreadable" when there is none.
void check(const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    if (error.code == heif_error_Memory_allocation_error) throw std::bad_alloc();
    throw FileError(std::string("Damaged HEIF file: ") +
                    (error.message != nullptr ? error.message : "unreadable"));
}

// The vector is sized from libheif's reported size, and an empty one is returned both when that
// size is 0 and when the read fails, so callers treat both as no block.
std::vector<std::uint8_t> metadataBlock(const heif_image_handle* handle, heif_item_id id) {
    std::vector<std::uint8_t> bytes(heif_image_handle_get_metadata_size(handle, id));
    if (bytes.empty() ||
        heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok)
        return {};
    return bytes;
}

void takeMetadata(const heif_image_handle* handle, PhotoMetadata& metadata) {
    heif_item_id ids[16];
    // At most 16 ids are fetched, and only the first Exif block is used.
    const int exifCount = heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", ids, 16);
    if (exifCount > 0) {
        // The Exif item starts with the offset of the TIFF header after these four bytes.
        std::vector<std::uint8_t> block = metadataBlock(handle, ids[0]);
        if (block.size() >= 4) {
            // Example: a block starting 00 00 00 06 gives skip = 10, so the Exif bytes kept start
            // at byte 10. When skip reaches the block's size, metadata.exif is left as it was.
            const std::uint64_t skip =
                4 + (std::uint64_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3]);
            if (skip < block.size())
                metadata.exif.assign(block.begin() + static_cast<long>(skip), block.end());
        }
    }
    const int mimeCount = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids, 16);
    // The count is capped at 16 so the loop never reads past ids. The first block typed as RDF/XML
    // is taken as XMP.
    for (int i = 0; i < std::min(mimeCount, 16); ++i) {
        const char* type = heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (type != nullptr && std::strcmp(type, "application/rdf+xml") == 0) {
            metadata.xmp = metadataBlock(handle, ids[i]);
            break;
        }
    }
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
    // Only raw ICC profiles (prof and rICC) are copied; an nclx colour description is not taken
    // here.
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        metadata.icc.resize(heif_image_handle_get_raw_color_profile_size(handle));
        if (metadata.icc.empty() ||
            heif_image_handle_get_raw_color_profile(handle, metadata.icc.data()).code !=
                heif_error_Ok)
            metadata.icc.clear();
    }
}

}  // namespace

DecodedPhoto decodeHeif(const std::vector<std::uint8_t>& data, const ReadLimits& limits) {
    Context context;
    if (context.ctx == nullptr) throw std::bad_alloc();
    // The bytes are read in place, not copied, so data must outlive the context; it does, because
    // context is destroyed before this function returns.
    check(
        heif_context_read_from_memory_without_copy(context.ctx, data.data(), data.size(), nullptr));
    Handle primary;
    check(heif_context_get_primary_image_handle(context.ctx, &primary.handle));
    // The handle's claimed size is checked before decoding, so an oversized picture is refused
    // before libheif allocates it.
    checkPictureSize(heif_image_handle_get_width(primary.handle),
                     heif_image_handle_get_height(primary.handle), limits);

    const bool alpha = heif_image_handle_has_alpha_channel(primary.handle) != 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(primary.handle);
    const bool deep = bits > 8;
    // Samples deeper than 8 bits are requested as 16-bit little-endian interleaved values, and
    // alpha adds a fourth channel.
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    Image decodedImage;
    check(heif_decode_image(primary.handle, &decodedImage.image, heif_colorspace_RGB, chroma,
                            nullptr));
    heif_image* image = decodedImage.image;
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (width <= 0 || height <= 0) throw FileError("Damaged HEIF file: no picture size");
    // The decoded size is checked again because it can differ from the handle's, for example after
    // rotation.
    checkPictureSize(width, height, limits);
    int stride = 0;
    const std::uint8_t* planes =
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (planes == nullptr) throw FileError("Damaged HEIF file: the picture cannot be decoded");
    // A deep image's depth is at least 9. Example: at 10 bits, maxValue is 1023, and a sample of
    // 512 gives (512*255+511)/1023 = 128.
    const int depth =
        deep ? std::max(heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved), 9)
             : 8;
    const unsigned maxValue = (1u << depth) - 1;
    const int channels = alpha ? 4 : 3;
    // Colours already multiplied by their alpha only need white's share added.
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(primary.handle);

    DecodedPhoto decoded;
    Picture& picture = decoded.photo.picture = Picture(width, height);
    std::vector<std::uint8_t> piece;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row =
            planes + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
        writeRowInPieces(picture, y, piece, [&](int x0, int count, std::uint8_t* rgb) {
            for (int i = 0; i < count; ++i) {
                // Alpha defaults to 255, so a picture without an alpha channel is opaque.
                unsigned v[4] = {0, 0, 0, 255};
                for (int c = 0; c < channels; ++c) {
                    const std::size_t at = static_cast<std::size_t>(x0 + i) * channels + c;
                    if (deep) {
                        // Each deep sample is two bytes, low byte first, and values above maxValue
                        // are clamped before scaling.
                        const unsigned s =
                            static_cast<unsigned>(row[at * 2] | row[at * 2 + 1] << 8);
                        v[c] = (std::min(s, maxValue) * 255 + maxValue / 2) / maxValue;
                    } else {
                        v[c] = row[at];
                    }
                }
                // Premultiplied colour gets white's share, 255 minus alpha, added and capped at
                // 255. Example: 100 at alpha 128 gives 227. Straight colour goes through onWhite
                // instead.
                for (int c = 0; c < 3; ++c)
                    rgb[i * 3 + c] = premultiplied ? static_cast<std::uint8_t>(std::min(
                                                         255u, v[c] + 255 - std::min(v[3], 255u)))
                                                   : onWhite(v[c], v[3]);
            }
        });
    }
    // The metadata comes from the primary handle, after the pixels have been written.
    takeMetadata(primary.handle, decoded.photo.metadata);
    return decoded;
}

}  // namespace pindle::files

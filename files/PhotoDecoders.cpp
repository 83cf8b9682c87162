/*
 * Sends a decode request to the decoder of its kind. Heif leaves the switch for the call after it,
 * and an animation is refused here because it goes frame by frame through decodeWebpAnimation.
 */
#include "files/PhotoDecoders.h"

#include "files/FileErrors.h"

namespace pindle::files {

DecodedPhoto decodePhoto(DecoderKind kind, const std::vector<std::uint8_t>& data,
                         const ReadLimits& limits) {
    switch (kind) {
        case DecoderKind::Webp:
            return decodeWebp(data, limits);
        case DecoderKind::Tiff:
            return decodeTiff(data, limits);
        case DecoderKind::Heif:
            break;
        case DecoderKind::WebpAnimation:
            throw FileError("An animation is decoded frame by frame");
    }
    // A kind value outside the enum also ends up here.
    return decodeHeif(data, limits);
}

}  // namespace pindle::files

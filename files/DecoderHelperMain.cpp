// pindle-decoder: decodes one WebP, TIFF or HEIF/AVIF file (or every frame of an animated
// WebP) for the program, in a process of its own.
//
//   pindle-decoder --memory BYTES --cpu SECONDS
//
// The limits are set first, before a byte of the file is read. The request comes on standard
// input, the answer goes to standard output (MetafileProtocol.h); nothing else is read or
// written. A crash here costs the program nothing but this file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/HelperChild.h"
#include "files/PhotoDecoders.h"

namespace {

using namespace pindle;
using namespace pindle::files;

void sendBlock(const std::vector<std::uint8_t>& block) {
    // A block beyond the protocol's limit is dropped rather than the picture.
    const auto length = block.size() <= helper::kMaxMetadataBytes
                            ? static_cast<std::uint32_t>(block.size())
                            : std::uint32_t{0};
    helper::send(&length, sizeof length);
    helper::send(block.data(), length);
}

// The picture's size and its rows, a band of rows at a time.
void sendPicture(const Picture& picture) {
    const std::uint8_t status = helper::kPicture;
    const std::int32_t size[2] = {picture.width(), picture.height()};
    helper::send(&status, 1);
    helper::send(size, sizeof size);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * 3;
    const int bandRows =
        static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 16) / rowBytes));
    std::vector<std::uint8_t> band(rowBytes * static_cast<std::size_t>(bandRows));
    for (int y0 = 0; y0 < picture.height(); y0 += bandRows) {
        const int rows = std::min(bandRows, picture.height() - y0);
        for (int r = 0; r < rows; ++r)
            picture.readRow(y0 + r, 0, picture.width(),
                            band.data() + rowBytes * static_cast<std::size_t>(r));
        helper::send(band.data(), rowBytes * static_cast<std::size_t>(rows));
    }
}

// The picture, then the grey flag and the metadata.
void sendPhoto(const DecodedPhoto& decoded) {
    sendPicture(decoded.photo.picture);
    const std::uint8_t grey = decoded.grey ? 1 : 0;
    helper::send(&grey, 1);
    sendBlock(decoded.photo.metadata.exif);
    sendBlock(decoded.photo.metadata.xmp);
    sendBlock(decoded.photo.metadata.icc);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint8_t kindByte = 0;
    std::int64_t maxPixels = 0;
    std::uint64_t size = 0;
    if (!helper::readRequest(argc, argv, kindByte, maxPixels, size, kMaxDecoderInputBytes))
        helper::badStart();
    const auto kind = static_cast<DecoderKind>(kindByte);
    if (kind != DecoderKind::Webp && kind != DecoderKind::Tiff && kind != DecoderKind::Heif &&
        kind != DecoderKind::WebpAnimation)
        helper::badStart();

    bool answering = false;
    try {
        std::vector<std::uint8_t> data(size);
        if (!helper::readFully(STDIN_FILENO, data.data(), data.size())) helper::badStart();
        ::close(STDIN_FILENO);
        ReadLimits limits;
        limits.maxPixels = maxPixels;
        if (kind == DecoderKind::WebpAnimation) {
            // Each frame goes as soon as it is decoded: the helper holds one at a time.
            const int loops = decodeWebpAnimation(data, limits, [&](const Picture& frame, int ms) {
                answering = true;
                sendPicture(frame);
                const std::int32_t duration = ms;
                helper::send(&duration, sizeof duration);
                answering = false;  // between frames a refusal can still be answered
            });
            const std::uint8_t end = helper::kEndOfFrames;
            const std::int32_t loopCount = loops;
            answering = true;
            helper::send(&end, 1);
            helper::send(&loopCount, sizeof loopCount);
        } else {
            const DecodedPhoto decoded = decodePhoto(kind, data, limits);
            answering = true;
            sendPhoto(decoded);
        }
    } catch (...) {
        // Once the picture has begun, a failure can no longer be answered: the program sees
        // the answer cut off and this process end with a failure.
        if (answering) std::_Exit(1);
        helper::answerFailure("the picture decoder failed");
    }
    // Nothing is left to tidy that the system does not take back.
    std::_Exit(0);
}

// The readers of WebP, TIFF and HEIF/AVIF: the file's bytes go to the picture decoder helper
// (pindle-decoder), the photo comes back and is finished here.
#include <string>
#include <vector>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/HelperProcess.h"
#include "files/PhotoDecoders.h"
#include "files/PhotoFinish.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

Photo readInDecoder(DecoderKind kind, ByteSource& source, const ReadLimits& limits,
                    const FinishOptions& options) {
    std::vector<std::uint8_t> data =
        source.all(kMaxDecoderInputBytes, "The file is too large to be decoded");
    if (data.empty()) throw FileError("The file is empty");
    const std::string path =
        helperPath("pindle-decoder", PINDLE_HELPER_FROM_BINDIR, PINDLE_DECODER_IN_BUILD_TREE);
    if (path.empty()) throw FileError("The picture decoder (pindle-decoder) is not installed");
    HelperAnswer answer =
        runHelper({path, "picture decoder", static_cast<std::uint8_t>(kind), true}, data, limits);
    data = {};
    Photo photo{std::move(answer.picture), std::move(answer.metadata)};
    FinishOptions finish = options;
    finish.grey = answer.grey;
    finishPhoto(photo, finish);
    return photo;
}

}  // namespace

Photo readWebpPhoto(ByteSource& source, const ReadLimits& limits) {
    return readInDecoder(DecoderKind::Webp, source, limits, {});
}

Photo readTiffPhoto(ByteSource& source, const ReadLimits& limits) {
    return readInDecoder(DecoderKind::Tiff, source, limits, {});
}

Photo readHeifPhoto(ByteSource& source, const ReadLimits& limits) {
    // libheif turned, mirrored and cropped the picture by the file's boxes; an EXIF
    // orientation in the file says the same again.
    FinishOptions options;
    options.applyExifOrientation = false;
    return readInDecoder(DecoderKind::Heif, source, limits, options);
}

}  // namespace pindle::files

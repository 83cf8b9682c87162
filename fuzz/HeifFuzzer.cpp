// libFuzzer target: the Heif reader on arbitrary bytes.
#include "files/PhotoDecoders.h"
#include "files/Readers.h"
#include "fuzz/FuzzSupport.h"

// Runs once per input; readBytes hands the lambda a source over the input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pindle::fuzz::readBytes(
        [](pindle::files::ByteSource& source) {
            // The decoder works on a buffer, so the whole input is read at once, up to
            // kMaxDecoderInputBytes.
            const auto bytes = source.all(pindle::files::kMaxDecoderInputBytes, "too large");
            // Only the decoded photo's picture is kept.
            return pindle::files::decodeHeif(bytes, pindle::fuzz::fuzzLimits()).photo.picture;
        },
        data, size);
}

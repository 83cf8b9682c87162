// libFuzzer target: the Png reader on arbitrary bytes.
#include "files/Readers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pindle::fuzz::readBytes(
        [](pindle::files::ByteSource& source) {
            return pindle::files::readPngPhoto(source, pindle::fuzz::fuzzLimits()).picture;
        },
        data, size);
}

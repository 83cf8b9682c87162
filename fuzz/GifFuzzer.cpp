// libFuzzer target: the Gif reader on arbitrary bytes.
#include "files/Readers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pindle::fuzz::readBytes(
        [](pindle::files::ByteSource& source) {
            return pindle::files::readGif(source, pindle::fuzz::fuzzLimits());
        },
        data, size);
}

// libFuzzer target: the Wmf drawing, as the metafile helper runs it on a file's bytes.
#include <vector>

#include "files/MetafileDrawing.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pindle::fuzz::startGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pindle::fuzz::readBytes(
        [](pindle::files::ByteSource& source) {
            const std::vector<std::uint8_t> bytes =
                source.all(pindle::files::kMaxMetafileBytes, "The metafile is too large");
            return pindle::files::drawMetafile(pindle::files::MetafileKind::Wmf, bytes,
                                               pindle::fuzz::fuzzLimits());
        },
        data, size);
}

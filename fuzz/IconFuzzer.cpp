// libFuzzer target: the Icon reader on arbitrary bytes.
#include "files/Readers.h"
#include "fuzz/FuzzSupport.h"

// Runs once, before the first input, so the GUI that startGui sets up is in place for every
// reading below.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pindle::fuzz::startGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pindle::fuzz::readBytes(
        [](pindle::files::ByteSource& source) {
            return pindle::files::readIcon(source, pindle::fuzz::fuzzLimits());
        },
        data, size);
}

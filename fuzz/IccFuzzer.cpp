// libFuzzer target: arbitrary bytes as an embedded colour profile, converting a small RGB
// picture, a grey one and CMYK samples to sRGB.
#include <cstdlib>

#include "files/ColourProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pindle;
    const std::vector<std::uint8_t> profile(data, data + size);
    for (bool grey : {false, true}) {
        Picture picture(70, 3);  // two tiles across
        for (int x = 0; x < 70; ++x) picture.setPixel(x, 1, rgb(x * 3, x * 3, x * 3));
        const bool converted = files::convertToSrgb(picture, profile, grey);
        if (picture.width() != 70 || (!converted && picture.pixel(5, 1) != rgb(15, 15, 15)))
            std::abort();
    }
    for (files::SampleKind kind : {files::SampleKind::Cmyk, files::SampleKind::UninvertedCmyk}) {
        const files::SrgbConversion cmyk(profile, kind);
        if (cmyk) {
            const std::uint8_t samples[12] = {0, 0, 0, 0, 255, 255, 255, 255, 10, 200, 30, 128};
            std::uint8_t out[9];
            cmyk.convert(samples, out, 3);
        }
    }
    return 0;
}

// libFuzzer target: the EXIF reader on arbitrary blocks, the block made for saving, and the
// orientation it gives applied to a small picture.
#include <cstdlib>

#include "files/ExifBlock.h"
#include "files/Orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pindle;
    const std::vector<std::uint8_t> exif(data, data + size);
    const int orientation = files::exifOrientation(exif);
    if (orientation < 0 || orientation > 8) std::abort();
    // The saved block reads again, upright, and saving it again changes nothing.
    const std::vector<std::uint8_t> saved = files::exifForSaving(exif);
    if (!saved.empty()) {
        const int again = files::exifOrientation(saved);
        if (again != 0 && again != 1) std::abort();
        if (files::exifForSaving(saved) != saved) std::abort();
    }
    Picture picture(5, 3);
    picture.setPixel(4, 0, rgb(1, 2, 3));
    const Picture shown = files::orientPicture(picture, orientation);
    if (shown.width() * shown.height() != 15) std::abort();
    return 0;
}

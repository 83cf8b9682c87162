#include "files/PhotoFinish.h"

#include "files/ColourProfile.h"
#include "files/ExifBlock.h"
#include "files/Orientation.h"

namespace pindle::files {

void finishPhoto(Photo& photo, const FinishOptions& options) {
    // Colours first, in place: the turn that may follow copies the picture once.
    if (options.applyProfile && !photo.metadata.icc.empty())
        convertToSrgb(photo.picture, photo.metadata.icc, options.grey);
    if (options.applyExifOrientation && !photo.metadata.exif.empty())
        photo.picture =
            orientPicture(std::move(photo.picture), exifOrientation(photo.metadata.exif));
}

}  // namespace pindle::files

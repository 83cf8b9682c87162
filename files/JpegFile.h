#pragma once

// JPEG entry points beside the readers of Readers.h.

#include "files/ByteSource.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle::files {

// The pixels as the file stores them, as libjpeg's own tools decode them: no orientation, no
// colour profile. For comparisons with those tools.
Picture readJpegAsStored(ByteSource& source, const ReadLimits& limits = {});

}  // namespace pindle::files

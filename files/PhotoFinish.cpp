#include "files/PhotoFinish.h"

namespace pindle::files {

void finishPhoto(Photo&, const FinishOptions&) {}

}  // namespace pindle::files

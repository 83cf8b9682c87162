#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pindle {

void returnFreedMemory() {
#if defined(__GLIBC__)
    // Frees the unused pages of every allocation arena, also those between blocks in use.
    malloc_trim(0);
#endif
}

}  // namespace pindle

#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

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

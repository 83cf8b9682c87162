#include "picture/MemoryReuse.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#include "picture/TileAllocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pindle {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Freed memory at the top of the heap is kept up to this much: three 24-megapixel
    // pictures, what entering the sketch page makes.
    constexpr int kKeptBytes = 256 << 20;
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    // Blocks up to the C library's largest threshold (a 24-megapixel picture's greys, say)
    // come from the heap, where they are reused, rather than from fresh pages every time.
    constexpr int kLargestHeapBlock = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
}

void returnFreedMemory() {
    releaseFreeTileStorage();
#if defined(__GLIBC__)
    // Frees the unused pages of every allocation arena, also those between blocks in use.
    malloc_trim(0);
#endif
}

}  // namespace pindle

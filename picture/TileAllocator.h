#pragma once

#include <cstddef>

namespace pindle {

// Where picture tiles live. A tile of 4096 pixels (12 KB) is taken from slabs of 2 MB that
// are mapped from the system aligned to 2 MB and marked for huge pages, so a large photo is
// faulted in 2 MB at a time instead of 4 KB; freed tiles go on their slab's free list and
// are handed out again first, and slabs that fall empty are kept, up to a limit, for the next
// picture (each whole-picture operation makes a new one). Sizes outside the slabs' block
// (a few pixels' tile) come from the C++ heap. Thread-safe.
void* allocateTileStorage(std::size_t bytes);
// `bytes` as given to allocateTileStorage.
void freeTileStorage(void* storage, std::size_t bytes) noexcept;

// False under AddressSanitizer: every tile then comes from the C++ heap, where the sanitizer
// sees a write past a tile's end (inside a slab it would land in the next block unseen).
bool tileSlabsInUse();

// Gives the system back every empty slab and the pages of the free blocks inside slabs still
// in use (they come back as zeros when used again).
void releaseFreeTileStorage() noexcept;

// For tests: what the slabs hold now.
struct TileStorageFigures {
    std::size_t slabs = 0;       // mapped from the system, in use or kept
    std::size_t emptySlabs = 0;  // kept for reuse
    std::size_t blocks = 0;      // tiles held
};
TileStorageFigures tileStorageFigures();

// The allocator a tile's shared storage is made with (std::allocate_shared_for_overwrite), so
// that the pixels and their use count share one block of a slab.
template <class T>
struct TileStorageAllocator {
    using value_type = T;
    TileStorageAllocator() = default;
    template <class U>
    TileStorageAllocator(const TileStorageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateTileStorage(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeTileStorage(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TileStorageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pindle

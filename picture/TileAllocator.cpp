#include "picture/TileAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "picture/TileGrid.h"

namespace pindle {

namespace {

constexpr std::size_t kSlabBytes = std::size_t{2} << 20;  // one huge page on x86-64
// A full tile's pixels and the use count std::allocate_shared puts beside them (47 bytes with
// libstdc++), rounded to a cache line.
constexpr std::size_t kBlockBytes =
    ((std::size_t{3} << TileGrid::kTileAreaShift) + 64 + 63) / 64 * 64;
// Only full tiles (and the few bytes' difference between libraries' use counts) take a
// block: the cut tiles at a picture's right and bottom edges vary in size, are few on a
// photo, and would waste most of a block on a narrow picture, so they come from the heap.
constexpr std::size_t kSmallestInBlock = kBlockBytes - kBlockBytes / 8;
// Empty slabs kept for the next picture: three 24-megapixel pictures, what entering the
// sketch page makes. Beyond that an emptied slab goes back to the system at once.
constexpr std::size_t kKeptEmptySlabs = (std::size_t{256} << 20) / kSlabBytes;

// The bookkeeping of a slab sits at its start; blocks follow it.
struct Slab {
    static constexpr std::size_t kHeaderBytes = 512;
    static constexpr std::size_t kBlocks = (kSlabBytes - kHeaderBytes) / kBlockBytes;

    Slab* previous = nullptr;  // in the list of slabs with free blocks, or of empty slabs
    Slab* next = nullptr;
    std::uint16_t used = 0;
    // Blocks at or beyond `carved` have never been handed out since the slab was empty;
    // freed ones below it are on `freed`, a stack of block numbers (kept apart from the
    // blocks, whose pages may be given back).
    std::uint16_t carved = 0;
    std::uint16_t freedCount = 0;
    std::uint8_t freed[kBlocks];

    std::uint8_t* block(std::size_t n) {
        return reinterpret_cast<std::uint8_t*>(this) + kHeaderBytes + n * kBlockBytes;
    }
    std::size_t blockNumber(const void* p) const {
        return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) -
                                        reinterpret_cast<const std::uint8_t*>(this) -
                                        kHeaderBytes) /
               kBlockBytes;
    }
};
static_assert(sizeof(Slab) <= Slab::kHeaderBytes);
static_assert(Slab::kBlocks <= 256, "block numbers are bytes");

struct SlabList {
    Slab* first = nullptr;
    std::size_t count = 0;

    void push(Slab* s) {
        s->previous = nullptr;
        s->next = first;
        if (first != nullptr) first->previous = s;
        first = s;
        ++count;
    }
    void remove(Slab* s) {
        if (s->previous != nullptr)
            s->previous->next = s->next;
        else
            first = s->next;
        if (s->next != nullptr) s->next->previous = s->previous;
        s->previous = s->next = nullptr;
        --count;
    }
};

class SlabPool {
  public:
    void* allocate() {
        std::lock_guard lock(mutex_);
        Slab* slab = withFree_.first;
        if (slab == nullptr) {
            slab = empty_.first;
            if (slab != nullptr)
                empty_.remove(slab);
            else
                slab = mapSlab();
            withFree_.push(slab);
        }
        const std::size_t n =
            slab->freedCount > 0 ? slab->freed[--slab->freedCount] : slab->carved++;
        if (++slab->used == Slab::kBlocks) withFree_.remove(slab);
        ++blocks_;
        return slab->block(n);
    }

    void free(void* p) noexcept {
        Slab* slab =
            reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabBytes - 1));
        std::lock_guard lock(mutex_);
        --blocks_;
        if (slab->used == Slab::kBlocks) withFree_.push(slab);
        if (--slab->used > 0) {
            slab->freed[slab->freedCount++] = static_cast<std::uint8_t>(slab->blockNumber(p));
            return;
        }
        withFree_.remove(slab);
        if (empty_.count >= kKeptEmptySlabs) {
            unmap(slab);
            return;
        }
        // Its pages stay with it: the next picture's tiles land on pages already there.
        slab->carved = slab->freedCount = 0;
        empty_.push(slab);
    }

    void release() noexcept {
        std::lock_guard lock(mutex_);
        while (Slab* slab = empty_.first) {
            empty_.remove(slab);
            unmap(slab);
        }
        const std::uintptr_t page = pageBytes();
        for (Slab* slab = withFree_.first; slab != nullptr; slab = slab->next) {
            auto dropPages = [&](std::size_t from, std::size_t to) {
                const std::uintptr_t start =
                    (reinterpret_cast<std::uintptr_t>(slab->block(from)) + page - 1) & ~(page - 1);
                const std::uintptr_t end =
                    reinterpret_cast<std::uintptr_t>(slab->block(to)) & ~(page - 1);
                if (start < end)
                    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            };
            for (std::size_t i = 0; i < slab->freedCount; ++i)
                dropPages(slab->freed[i], slab->freed[i] + 1u);
            // Blocks never handed out since the slab was last empty may hold old pages too.
            dropPages(slab->carved, Slab::kBlocks);
        }
    }

    TileStorageFigures figures() {
        std::lock_guard lock(mutex_);
        return {mapped_, empty_.count, blocks_};
    }

  private:
    static std::size_t pageBytes() {
        static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return bytes;
    }

    // A slab aligned to its size, so a huge page can back it whole and a block finds its
    // slab by masking its address.
    Slab* mapSlab() {
        void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        const std::uintptr_t end = start + 2 * kSlabBytes;
        if (end > aligned + kSlabBytes)
            munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
#if defined(MADV_HUGEPAGE)
        // Where the system gives huge pages only on request; harmless where it never does.
        madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);
#endif
        ++mapped_;
        return new (reinterpret_cast<void*>(aligned)) Slab;
    }

    void unmap(Slab* slab) noexcept {
        munmap(slab, kSlabBytes);
        --mapped_;
    }

    std::mutex mutex_;
    SlabList withFree_;  // slabs with blocks in use and free ones
    SlabList empty_;
    std::size_t mapped_ = 0;
    std::size_t blocks_ = 0;
};

// Never destroyed: tiles of pictures in static storage may be freed after main() returns.
SlabPool& slabs() {
    static SlabPool* pool = new SlabPool;
    return *pool;
}

#if defined(__SANITIZE_ADDRESS__)
#define PINDLE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINDLE_ADDRESS_SANITIZER 1
#endif
#endif

bool inBlock(std::size_t bytes) {
    return tileSlabsInUse() && bytes >= kSmallestInBlock && bytes <= kBlockBytes;
}

}  // namespace

bool tileSlabsInUse() {
#if defined(PINDLE_ADDRESS_SANITIZER)
    return false;
#else
    return true;
#endif
}

void* allocateTileStorage(std::size_t bytes) {
    if (inBlock(bytes)) return slabs().allocate();
    return ::operator new(bytes);
}

void freeTileStorage(void* storage, std::size_t bytes) noexcept {
    if (inBlock(bytes))
        slabs().free(storage);
    else
        ::operator delete(storage);  // unsized: clang offers sized delete only on request
}

void releaseFreeTileStorage() noexcept {
    slabs().release();
}

TileStorageFigures tileStorageFigures() {
    return slabs().figures();
}

}  // namespace pindle

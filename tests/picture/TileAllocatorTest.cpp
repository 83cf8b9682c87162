// The tile slabs: freed tiles are reused, released memory goes back to the system without
// touching tiles still in use, slabs are eligible for huge pages, and threads may make and
// drop pictures at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "picture/Picture.h"
#include "picture/TileAllocator.h"

namespace pindle {
namespace {

// Every tile written (so each is its own), with a value that depends on the picture's seed
// and the tile.
Picture filled(int width, int height, int seed) {
    Picture p(width, height);
    const TileGrid& grid = p.grid();
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx)
            std::memset(p.writableTilePixels(tx, ty), (seed * 31 + tx * 7 + ty) & 0xFF,
                        grid.tilePixels(tx, ty) * 3);
    return p;
}

// Whether every byte of every tile still holds what filled() wrote.
bool holdsFill(Picture& p, int seed) {
    const TileGrid& grid = p.grid();
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) {
            const std::uint8_t want = static_cast<std::uint8_t>((seed * 31 + tx * 7 + ty) & 0xFF);
            const Picture& reader = p;
            std::vector<std::uint8_t> row(static_cast<std::size_t>(grid.columnWidth(tx)) * 3);
            for (int y = ty * grid.tileHeight(); y < ty * grid.tileHeight() + grid.rowHeight(ty);
                 ++y) {
                reader.readRow(y, tx * grid.tileWidth(), grid.columnWidth(tx), row.data());
                for (std::uint8_t b : row)
                    if (b != want) return false;
            }
        }
    return true;
}

TEST(TileAllocator, FreedTilesAreReusedAndReleasedSlabsGoBack) {
    if (!tileSlabsInUse()) GTEST_SKIP() << "tiles come from the heap in this build";
    releaseFreeTileStorage();
    const TileStorageFigures start = tileStorageFigures();
    std::size_t slabsWhileHeld = 0;
    {
        const Picture p = filled(2000, 1500, 1);  // 32 x 24 tiles, 31 x 23 of them full
        const TileStorageFigures held = tileStorageFigures();
        EXPECT_EQ(held.blocks - start.blocks, 31u * 23u);
        slabsWhileHeld = held.slabs;
        EXPECT_GT(slabsWhileHeld, start.slabs);
    }
    const TileStorageFigures dropped = tileStorageFigures();
    EXPECT_EQ(dropped.blocks, start.blocks);
    EXPECT_EQ(dropped.slabs, slabsWhileHeld) << "emptied slabs are kept for the next picture";
    {
        const Picture again = filled(2000, 1500, 2);
        EXPECT_EQ(tileStorageFigures().slabs, slabsWhileHeld) << "a new picture reuses them";
    }
    releaseFreeTileStorage();
    const TileStorageFigures released = tileStorageFigures();
    EXPECT_EQ(released.emptySlabs, 0u);
    EXPECT_EQ(released.slabs, start.slabs);
}

TEST(TileAllocator, ReleasingLeavesTilesInUseIntact) {
    // Two pictures whose tiles alternate in the slabs: dropping one leaves every slab with
    // free blocks between used ones, whose pages the release hands back.
    Picture kept(640, 640), dropped(640, 640);
    const TileGrid& grid = kept.grid();
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) {
            std::memset(kept.writableTilePixels(tx, ty), (3 * 31 + tx * 7 + ty) & 0xFF,
                        grid.tilePixels(tx, ty) * 3);
            std::memset(dropped.writableTilePixels(tx, ty), 0, grid.tilePixels(tx, ty) * 3);
        }
    dropped = Picture();
    releaseFreeTileStorage();
    EXPECT_TRUE(holdsFill(kept, 3));
    // Blocks whose pages went back are handed out again and hold what is written to them.
    Picture next = filled(640, 640, 5);
    EXPECT_TRUE(holdsFill(next, 5));
    EXPECT_TRUE(holdsFill(kept, 3));
}

// The line of /proc/self/smaps named `field` for the mapping that holds `address`.
std::string mappingField(const void* address, const std::string& field) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' &&
            line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
    }
    return {};
}

TEST(TileAllocator, SlabsMayBeBackedByHugePages) {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    if (modes.find("[always]") == std::string::npos && modes.find("[madvise]") == std::string::npos)
        GTEST_SKIP() << "this system gives no huge pages";
    if (!tileSlabsInUse()) GTEST_SKIP() << "tiles come from the heap in this build";
    Picture p = filled(256, 256, 6);
    const std::string eligible = mappingField(p.writableTilePixels(0, 0), "THPeligible");
    if (eligible.empty()) GTEST_SKIP() << "this kernel does not say";
    EXPECT_EQ(std::stoi(eligible), 1);
}

TEST(TileAllocator, ThreadsMakeAndDropPicturesAtOnce) {
    const std::size_t startBlocks = tileStorageFigures().blocks;
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            std::vector<Picture> held;
            for (int round = 0; round < 40; ++round) {
                held.push_back(filled(300 + 64 * (round % 3), 200, t * 100 + round));
                if (held.size() > 3) {
                    if (!holdsFill(held.front(), t * 100 + round - 3)) ++faults[t];
                    held.erase(held.begin());
                }
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
    EXPECT_EQ(tileStorageFigures().blocks, startBlocks);
}

}  // namespace
}  // namespace pindle

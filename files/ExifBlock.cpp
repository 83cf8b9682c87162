#include "files/ExifBlock.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace pindle::files {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kGpsDirectoryTag = 0x8825;
constexpr std::uint16_t kInteroperabilityTag = 0xA005;
constexpr std::uint16_t kColourSpaceTag = 0xA001;
constexpr std::uint16_t kPixelWidthTag = 0xA002;
constexpr std::uint16_t kPixelHeightTag = 0xA003;
constexpr std::uint16_t kThumbnailOffsetTag = 0x0201;
constexpr std::uint16_t kThumbnailLengthTag = 0x0202;
constexpr std::uint16_t kStripOffsetsTag = 0x0111;
constexpr std::uint16_t kStripByteCountsTag = 0x0117;
constexpr std::uint16_t kSubDirectoriesTag = 0x014A;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kIfd = 13;
// IFD0 and the directories chained after it; real files have two.
constexpr int kMaxChain = 16;

struct Range {
    std::uint64_t begin, end;
};

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint64_t position;  // of the 12-byte entry
    std::uint64_t value;     // where its value lies: inside the entry or at its offset
    std::uint64_t bytes;     // size of the value; 0 for an unknown type
};

struct Directory {
    std::uint64_t offset;
    std::vector<Entry> entries;
    std::uint64_t nextLinkPosition;  // where the offset of the next directory is stored
};

struct Structure {
    std::size_t base = 0;  // where the TIFF header starts (after "Exif\0\0")
    bool bigEndian = false;
    std::vector<Directory> chain;     // IFD0, IFD1, ...
    std::vector<Directory> children;  // EXIF, GPS and interoperability directories
};

std::uint64_t typeSize(std::uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    std::uint16_t u16(std::uint64_t at) const {
        const std::uint8_t* p = data_ + at;
        return bigEndian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                          : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::uint64_t at) const {
        const std::uint8_t* p = data_ + at;
        return bigEndian_ ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                std::uint32_t{p[2]} << 8 | p[3]
                          : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                std::uint32_t{p[1]} << 8 | p[0];
    }

    // The directory at `offset`, or nothing when it does not fit in the block.
    std::optional<Directory> directory(std::uint64_t offset) const {
        if (!fits(offset, 2)) return std::nullopt;
        const std::uint64_t count = u16(offset);
        if (!fits(offset + 2, count * 12 + 4)) return std::nullopt;
        Directory d{offset, {}, offset + 2 + count * 12};
        d.entries.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = offset + 2 + i * 12;
            Entry e{u16(at), u16(at + 2), u32(at + 4), at, at + 8, 0};
            e.bytes = typeSize(e.type) * e.count;
            if (e.bytes > 4) e.value = u32(at + 8);
            d.entries.push_back(e);
        }
        return d;
    }

    // The value of a SHORT or LONG entry with one value.
    std::optional<std::uint32_t> single(const Entry& e) const {
        if (e.count != 1) return std::nullopt;
        if (e.type == kShort) return u16(e.value);
        if (e.type == kLong || e.type == kIfd) return u32(e.value);
        return std::nullopt;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

const Entry* find(const Directory& d, std::uint16_t tag) {
    for (const Entry& e : d.entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

// Reads the block's directories; nothing when the block is damaged. Offsets in the result
// count from the TIFF header.
std::optional<Structure> readStructure(const std::vector<std::uint8_t>& exif) {
    Structure s;
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) s.base = 6;
    const std::uint8_t* data = exif.data() + s.base;
    const std::size_t size = exif.size() - s.base;
    if (size < 8) return std::nullopt;
    if (std::memcmp(data, "II*\0", 4) == 0)
        s.bigEndian = false;
    else if (std::memcmp(data, "MM\0*", 4) == 0)
        s.bigEndian = true;
    else
        return std::nullopt;
    const Reader r(data, size, s.bigEndian);
    std::set<std::uint64_t> seen;
    auto visit = [&](std::uint64_t offset) -> std::optional<Directory> {
        if (!seen.insert(offset).second) return std::nullopt;  // a loop
        return r.directory(offset);
    };

    std::uint64_t next = r.u32(4);
    while (next != 0) {
        if (s.chain.size() == kMaxChain) return std::nullopt;
        std::optional<Directory> d = visit(next);
        if (!d) return std::nullopt;
        next = r.u32(d->nextLinkPosition);
        s.chain.push_back(std::move(*d));
    }
    if (s.chain.empty()) return std::nullopt;

    // A child directory named by `tag` in `parent`; false when it is damaged.
    auto child = [&](const Directory& parent, std::uint16_t tag) -> bool {
        const Entry* e = find(parent, tag);
        if (!e) return true;
        const std::optional<std::uint32_t> offset = r.single(*e);
        if (!offset) return false;
        std::optional<Directory> d = visit(*offset);
        if (!d) return false;
        s.children.push_back(std::move(*d));
        return true;
    };
    if (!child(s.chain[0], kExifDirectoryTag)) return std::nullopt;
    if (!s.children.empty()) {
        const Directory exifDirectory = s.children[0];
        if (!child(exifDirectory, kInteroperabilityTag)) return std::nullopt;
    }
    if (!child(s.chain[0], kGpsDirectoryTag)) return std::nullopt;
    return s;
}

// The directory holding EXIF's own tags (the one IFD0's tag 0x8769 names), read first.
const Directory* exifDirectory(const Structure& s) {
    return find(s.chain[0], kExifDirectoryTag) && !s.children.empty() ? &s.children[0] : nullptr;
}

// The bytes a directory and its values take.
void addRanges(const Directory& d, std::vector<Range>& ranges, bool& sizesKnown) {
    ranges.push_back({d.offset, d.nextLinkPosition + 4});
    for (const Entry& e : d.entries) {
        // Directories this reader does not follow hold bytes it cannot place.
        if ((e.bytes == 0 && e.count != 0) || e.tag == kSubDirectoriesTag) sizesKnown = false;
        if (e.bytes > 4) ranges.push_back({e.value, e.value + e.bytes});
    }
}

void put16(std::uint8_t* p, std::uint16_t v, bool bigEndian) {
    p[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
    p[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(v);
}

// Sets a SHORT or LONG entry with one value to `value`; a SHORT keeps its value when `value`
// does not fit in it.
void setSingle(std::uint8_t* tiff, const Entry& e, std::uint32_t value, bool bigEndian) {
    if (e.count != 1) return;
    if (e.type == kShort) {
        if (value <= 0xFFFF) put16(tiff + e.value, static_cast<std::uint16_t>(value), bigEndian);
    } else if (e.type == kLong) {
        for (int i = 0; i < 4; ++i)
            tiff[e.value + (bigEndian ? 3 - i : i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

int exifOrientation(const std::vector<std::uint8_t>& exif) {
    const std::optional<Structure> s = readStructure(exif);
    if (!s) return 0;
    const Reader r(exif.data() + s->base, exif.size() - s->base, s->bigEndian);
    const Entry* e = find(s->chain[0], kOrientationTag);
    // A SHORT, as written; a LONG is read too. Saving sets either to 1.
    if (!e || (e->type != kShort && e->type != kLong)) return 0;
    const std::optional<std::uint32_t> value = r.single(*e);
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 0;
}

bool exifHasColourSpace(const std::vector<std::uint8_t>& exif) {
    const std::optional<Structure> s = readStructure(exif);
    if (!s) return false;
    const Directory* d = exifDirectory(*s);
    return d && find(*d, kColourSpaceTag);
}

namespace {

std::vector<std::uint8_t> rewriteForSaving(const std::vector<std::uint8_t>& exif, int width,
                                           int height) {
    const std::optional<Structure> s = readStructure(exif);
    if (!s) return {};
    std::vector<std::uint8_t> out(exif.begin() + static_cast<std::ptrdiff_t>(s->base), exif.end());
    const Reader r(out.data(), out.size(), s->bigEndian);
    std::uint8_t* tiff = out.data();

    if (const Entry* e = find(s->chain[0], kOrientationTag)) setSingle(tiff, *e, 1, s->bigEndian);
    if (const Directory* d = exifDirectory(*s)) {
        if (const Entry* e = find(*d, kColourSpaceTag)) setSingle(tiff, *e, 1, s->bigEndian);
        if (width > 0 && height > 0) {
            if (const Entry* e = find(*d, kPixelWidthTag))
                setSingle(tiff, *e, static_cast<std::uint32_t>(width), s->bigEndian);
            if (const Entry* e = find(*d, kPixelHeightTag))
                setSingle(tiff, *e, static_cast<std::uint32_t>(height), s->bigEndian);
        }
    }
    if (s->chain.size() == 1) return out;

    // What stays: the header, IFD0 and its children with their values.
    std::vector<Range> kept{{0, 8}};
    bool sizesKnown = true;
    addRanges(s->chain[0], kept, sizesKnown);
    for (const Directory& d : s->children) addRanges(d, kept, sizesKnown);
    // What goes: the directories after IFD0, their values and the thumbnail they point to.
    std::vector<Range> dropped;
    for (std::size_t i = 1; i < s->chain.size(); ++i) {
        const Directory& d = s->chain[i];
        bool ignored = true;
        addRanges(d, dropped, ignored);
        for (const auto& [offsetTag, lengthTag] :
             {std::pair{kThumbnailOffsetTag, kThumbnailLengthTag},
              std::pair{kStripOffsetsTag, kStripByteCountsTag}}) {
            const Entry* offset = find(d, offsetTag);
            const Entry* length = find(d, lengthTag);
            if (!offset || !length) continue;
            const std::optional<std::uint32_t> begin = r.single(*offset);
            const std::optional<std::uint32_t> bytes = r.single(*length);
            if (begin && bytes) dropped.push_back({*begin, std::uint64_t{*begin} + *bytes});
        }
    }
    std::memset(tiff + s->chain[0].nextLinkPosition, 0, 4);

    // Clear the dropped bytes that nothing kept shares.
    std::vector<bool> keep(out.size(), false);
    std::uint64_t keptEnd = 0;
    for (const Range& k : kept) {
        const std::uint64_t end = std::min<std::uint64_t>(k.end, out.size());
        for (std::uint64_t i = k.begin; i < end; ++i) keep[i] = true;
        keptEnd = std::max(keptEnd, end);
    }
    std::uint64_t droppedBegin = out.size();
    for (const Range& d : dropped) {
        const std::uint64_t end = std::min<std::uint64_t>(d.end, out.size());
        for (std::uint64_t i = d.begin; i < end; ++i)
            if (!keep[i]) out[i] = 0;
        droppedBegin = std::min(droppedBegin, d.begin);
    }
    // The thumbnail usually ends the block: cut it off when everything kept lies before it.
    if (sizesKnown && droppedBegin >= keptEnd) out.resize(keptEnd);
    return out;
}

}  // namespace

std::vector<std::uint8_t> exifForSaving(const std::vector<std::uint8_t>& exif, int width,
                                        int height) {
    std::vector<std::uint8_t> out = rewriteForSaving(exif, width, height);
    // Entries may overlap in a damaged block, so setting one value can break another
    // directory: a block that no longer reads back upright is left out.
    if (!out.empty() && (!readStructure(out) || exifOrientation(out) > 1)) return {};
    return out;
}

}  // namespace pindle::files

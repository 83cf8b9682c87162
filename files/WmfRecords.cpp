// The pass over a WMF file's records before libwmf plays them.
#include "files/WmfRecords.h"

#include <algorithm>
#include <iterator>

#include "files/Readers.h"

namespace pindle::files::wmf {

namespace {

// Record functions the lenient pass looks at.
constexpr std::uint16_t kEof = 0x0000;
constexpr std::uint16_t kDeleteObject = 0x01F0;
constexpr std::uint16_t kSelectObject = 0x012D;
constexpr std::uint16_t kCreateRegion = 0x06FF;
constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
constexpr std::uint16_t kRegionUsers[] = {0x012C, 0x0228, 0x0429, 0x012A, 0x012B};

void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putDoubleWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> lenientRecords(const std::vector<std::uint8_t>& data) {
    std::size_t start = data.size() >= 22 && le32(data.data()) == kPlaceableKey ? 22 : 0;
    if (data.size() < start + 18) return data;
    const std::size_t headerBytes = std::size_t{le16(&data[start + 2])} * 2;
    const unsigned objects = le16(&data[start + 10]);
    if (headerBytes < 18 || data.size() < start + headerBytes) {
        // No records to walk: libwmf refuses the header, but may allocate first.
        std::vector<std::uint8_t> out = data;
        putDoubleWord(out, start + 12,
                      static_cast<std::uint32_t>(
                          std::min<std::uint64_t>(le32(&data[start + 12]), data.size() / 2)));
        return out;
    }
    std::vector<std::uint8_t> out(data.begin(),
                                  data.begin() + static_cast<long>(start + headerBytes));
    std::size_t p = start + headerBytes;
    std::uint64_t largest = 0;  // in 16-bit words, as the header counts
    while (p + 6 <= data.size()) {
        const std::uint64_t bytes = std::uint64_t{le32(&data[p])} * 2;
        const std::uint16_t function = le16(&data[p + 4]);
        if (bytes < 6 || bytes > data.size() - p) break;
        const std::uint8_t* record = &data[p];
        bool keep = true;
        if ((function == kDeleteObject || function == kSelectObject) && bytes >= 8 &&
            le16(record + 6) >= objects)
            keep = false;
        if (std::find(std::begin(kRegionUsers), std::end(kRegionUsers), function) !=
            std::end(kRegionUsers))
            keep = false;
        if (function == kCreateRegion) {
            keep = false;
            const std::uint16_t emptyBrush[] = {7, 0, kCreateBrushIndirect, 1 /* BS_NULL */, 0,
                                                0, 0};
            for (std::uint16_t w : emptyBrush) putWord(out, w);
            largest = std::max<std::uint64_t>(largest, std::size(emptyBrush));
        }
        if (keep) {
            out.insert(out.end(), record, record + bytes);
            largest = std::max(largest, bytes / 2);
        }
        p += static_cast<std::size_t>(bytes);
        if (function == kEof) break;
    }
    // What follows the last whole record goes to libwmf as it is; no record in it can be
    // longer than it.
    out.insert(out.end(), data.begin() + static_cast<long>(p), data.end());
    largest = std::max<std::uint64_t>(largest, (data.size() - p + 1) / 2);
    // The header's size and largest record, in 16-bit words.
    putDoubleWord(out, start + 6, static_cast<std::uint32_t>((out.size() - start) / 2));
    putDoubleWord(out, start + 12, static_cast<std::uint32_t>(largest));
    return out;
}

}  // namespace pindle::files::wmf

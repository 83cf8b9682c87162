#pragma once

#include <cstdint>
#include <vector>

namespace pindle::files::wmf {

// The key that starts a placeable WMF (a header of 22 bytes giving the picture's box).
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// The file's records, made ready for libwmf. Windows plays a metafile record by record and
// skips one that fails; libwmf stops at the first. So the records it would stop at where
// Windows goes on are handled first: a select or delete of an object number the file never
// has is dropped, and regions (whose records libwmf cannot read) become empty brushes, which
// keeps the object numbers, and are neither filled nor used to clip. The header's size and
// largest-record fields are set to what the records hold (libwmf allocates the largest
// record's size up front, whatever a damaged header claims). Anything structurally damaged
// is left as it is, for libwmf to report.
std::vector<std::uint8_t> lenientRecords(const std::vector<std::uint8_t>& data);

}  // namespace pindle::files::wmf

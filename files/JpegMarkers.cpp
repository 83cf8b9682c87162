/*
 * Collects the APP1 and APP2 segments that carry a photo's metadata while libjpeg decodes, and
 * builds them again for saving. MetadataCollector::readSegment pulls one segment's bytes through
 * the decoder's data source into a buffer reserved once. keep then files that segment as the first
 * EXIF block, the first XMP packet or one ICC chunk, and take joins the chunks in number order
 * into a profile. metadataSegments goes the other way and turns PhotoMetadata into segments for a
 * writer, leaving out any block too large for one segment.
 */
#include "files/JpegMarkers.h"

#include <algorithm>
#include <cstring>
#include <new>

// jpeglib.h (through JpegMarkers.h) comes first: jerror.h's macros use its types.
#include <jerror.h>

#include "files/ColourProfile.h"
#include "files/ExifBlock.h"
#include "files/XmpPacket.h"

namespace pindle::files {

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
// A segment holds at most this many bytes after its length field.
constexpr std::size_t kSegmentBytes = 65533;

constexpr char kExifName[] = "Exif\0";  // followed by one more zero byte
constexpr std::size_t kExifHeader = 6;
constexpr char kXmpName[] = "http://ns.adobe.com/xap/1.0/";  // with its zero byte
constexpr std::size_t kXmpHeader = sizeof kXmpName;
constexpr char kIccName[] = "ICC_PROFILE";  // with its zero byte, then number and count
constexpr std::size_t kIccHeader = sizeof kIccName + 2;

bool startsWith(const std::vector<std::uint8_t>& segment, const char* name, std::size_t length) {
    return segment.size() >= length && std::memcmp(segment.data(), name, length) == 0;
}

}  // namespace

bool MetadataCollector::readSegment(j_decompress_ptr cinfo) {
    // Only plain values live in this frame: the data source may jump out of it on an error.
    jpeg_source_mgr* source = cinfo->src;
    auto fill = [&] {
        if (source->bytes_in_buffer == 0) (*source->fill_input_buffer)(cinfo);
    };
    fill();
    // The length is two big-endian bytes and counts itself: bytes 0x01 0x02 give 258, so 256 bytes
    // of payload follow.
    unsigned length = *source->next_input_byte++ << 8;
    --source->bytes_in_buffer;
    fill();
    length |= *source->next_input_byte++;
    --source->bytes_in_buffer;
    // A length below 2 cannot even cover its own field.
    if (length < 2) ERREXIT(cinfo, JERR_BAD_LENGTH);
    // A 16-bit length leaves at most 65535 - 2 = 65533 bytes, which is exactly kMaxSegment.
    segment_.resize(length - 2);  // within the reserved size: no allocation
    for (std::size_t done = 0; done < segment_.size();) {
        fill();
        // A segment may span several refills of the source buffer, so it is copied in as many
        // pieces as the buffer gives.
        const std::size_t n = std::min(segment_.size() - done, source->bytes_in_buffer);
        std::memcpy(segment_.data() + done, source->next_input_byte, n);
        source->next_input_byte += n;
        source->bytes_in_buffer -= n;
        done += n;
    }
    // keep may allocate, so bad_alloc is caught here and no exception crosses the C decoder; once
    // set, outOfMemory_ makes every later call return false too.
    try {
        keep(cinfo->unread_marker);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
    }
    return !outOfMemory_;
}

void MetadataCollector::keep(int marker) {
    const std::vector<std::uint8_t>& s = segment_;
    // The literal holds "Exif", its written zero and the terminator, so comparing 6 bytes checks
    // both zeros of the header.
    if (marker == kApp1 && startsWith(s, kExifName, kExifHeader)) {
        // Only the first EXIF block is kept; later ones are skipped.
        if (metadata_.exif.empty()) metadata_.exif.assign(s.begin() + kExifHeader, s.end());
    } else if (marker == kApp1 && startsWith(s, kXmpName, kXmpHeader)) {
        // kXmpHeader covers the namespace's 28 characters and its zero byte, 29 bytes in all.
        if (metadata_.xmp.empty()) metadata_.xmp.assign(s.begin() + kXmpHeader, s.end());
    } else if (marker == kApp2 && startsWith(s, kIccName, sizeof kIccName) &&
               s.size() >= kIccHeader) {
        // A chain numbers at most 255 chunks; one more marks the whole profile as broken for take.
        if (chunks_.size() == 255) {
            tooManyChunks_ = true;
            return;
        }
        // The chunk's number and count are the two bytes after the name, at offsets 12 and 13.
        chunks_.push_back({s[kIccHeader - 2], s[kIccHeader - 1],
                           std::vector<std::uint8_t>(s.begin() + kIccHeader, s.end())});
    }
}

PhotoMetadata MetadataCollector::take() {
    PhotoMetadata metadata = std::move(metadata_);
    // Chunks number 1 to their count, each once; any other set is a broken chain.
    const std::size_t count = chunks_.size();
    // With no chunks or too many, the EXIF and XMP blocks are still returned, without a profile.
    if (count == 0 || tooManyChunks_) return metadata;
    std::vector<const Chunk*> ordered(count, nullptr);
    for (const Chunk& chunk : chunks_) {
        // Three chunks numbered 2, 1, 3 of 3 fill ordered as 1, 2, 3. Numbers 1, 1, 3 stop at the
        // duplicate, and a stated count of 4 stops at the mismatch; both leave icc empty.
        if (chunk.count != count || chunk.number < 1 || chunk.number > count ||
            ordered[chunk.number - 1])
            return metadata;
        ordered[chunk.number - 1] = &chunk;
    }
    for (const Chunk* chunk : ordered)
        metadata.icc.insert(metadata.icc.end(), chunk->data.begin(), chunk->data.end());
    chunks_.clear();
    return metadata;
}

std::vector<MarkerSegment> metadataSegments(const PhotoMetadata& metadata, int width, int height) {
    std::vector<MarkerSegment> segments;
    if (metadata.empty()) return segments;
    auto add = [&](int marker, const char* name, std::size_t nameBytes,
                   const std::vector<std::uint8_t>& data) {
        MarkerSegment& segment = segments.emplace_back();
        segment.marker = marker;
        segment.bytes.assign(name, name + nameBytes);
        segment.bytes.insert(segment.bytes.end(), data.begin(), data.end());
    };
    // The EXIF block is rewritten with the saved picture's width and height before its size is
    // checked.
    const std::vector<std::uint8_t> exif = exifForSaving(metadata.exif, width, height);
    bool saysSrgb = false;
    // 65533 - 6 leaves at most 65527 bytes of EXIF. saysSrgb is set only when this EXIF segment is
    // actually written.
    if (!exif.empty() && exif.size() <= kSegmentBytes - kExifHeader) {
        add(kApp1, kExifName, kExifHeader, exif);
        saysSrgb = exifHasColourSpace(metadata.exif);
    }
    const std::vector<std::uint8_t> xmp = xmpForSaving(metadata.xmp);
    if (!xmp.empty() && xmp.size() <= kSegmentBytes - kXmpHeader)
        add(kApp1, kXmpName, kXmpHeader, xmp);
    const std::vector<std::uint8_t>& srgb = srgbProfileBytes();
    // The profile fits in 65533 - 14 = 65519 bytes. It is added only when no written EXIF block
    // already states sRGB.
    if (!saysSrgb && !srgb.empty() && srgb.size() <= kSegmentBytes - kIccHeader) {
        // One chunk: number 1 of 1.
        const char name[kIccHeader] = {'I', 'C', 'C', '_', 'P',  'R', 'O',
                                       'F', 'I', 'L', 'E', '\0', 1,   1};
        add(kApp2, name, kIccHeader, srgb);
    }
    return segments;
}

}  // namespace pindle::files

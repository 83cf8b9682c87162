#include "files/JpegMarkers.h"

#include <algorithm>
#include <cstring>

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

bool startsWith(const jpeg_saved_marker_ptr m, const char* name, std::size_t length) {
    return m->data_length >= length && std::memcmp(m->data, name, length) == 0;
}

std::vector<std::uint8_t> payload(const jpeg_saved_marker_ptr m, std::size_t header) {
    return std::vector<std::uint8_t>(m->data + header, m->data + m->data_length);
}

}  // namespace

void saveMetadataMarkers(jpeg_decompress_struct& cinfo) {
    jpeg_save_markers(&cinfo, kApp1, 0xFFFF);
    jpeg_save_markers(&cinfo, kApp2, 0xFFFF);
}

PhotoMetadata metadataOf(const jpeg_decompress_struct& cinfo) {
    PhotoMetadata metadata;
    std::vector<jpeg_saved_marker_ptr> chunks;
    bool chunksAgree = true;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == kApp1 && startsWith(m, kExifName, kExifHeader)) {
            if (metadata.exif.empty()) metadata.exif = payload(m, kExifHeader);
        } else if (m->marker == kApp1 && startsWith(m, kXmpName, kXmpHeader)) {
            if (metadata.xmp.empty()) metadata.xmp = payload(m, kXmpHeader);
        } else if (m->marker == kApp2 && startsWith(m, kIccName, sizeof kIccName) &&
                   m->data_length >= kIccHeader) {
            if (!chunks.empty() && m->data[kIccHeader - 1] != chunks[0]->data[kIccHeader - 1])
                chunksAgree = false;
            chunks.push_back(m);
        }
    }
    // Chunks number 1 to their count, each once; any other set is a broken chain.
    if (chunks.empty() || !chunksAgree || chunks[0]->data[kIccHeader - 1] != chunks.size())
        return metadata;
    std::vector<jpeg_saved_marker_ptr> ordered(chunks.size(), nullptr);
    for (jpeg_saved_marker_ptr m : chunks) {
        const std::size_t number = m->data[kIccHeader - 2];
        if (number < 1 || number > chunks.size() || ordered[number - 1]) return metadata;
        ordered[number - 1] = m;
    }
    for (jpeg_saved_marker_ptr m : ordered)
        metadata.icc.insert(metadata.icc.end(), m->data + kIccHeader, m->data + m->data_length);
    return metadata;
}

std::vector<MarkerSegment> metadataSegments(const PhotoMetadata& metadata) {
    std::vector<MarkerSegment> segments;
    if (metadata.empty()) return segments;
    auto add = [&](int marker, const char* name, std::size_t nameBytes,
                   const std::vector<std::uint8_t>& data) {
        MarkerSegment& segment = segments.emplace_back();
        segment.marker = marker;
        segment.bytes.assign(name, name + nameBytes);
        segment.bytes.insert(segment.bytes.end(), data.begin(), data.end());
    };
    const std::vector<std::uint8_t> exif = exifForSaving(metadata.exif);
    bool saysSrgb = false;
    if (!exif.empty() && exif.size() <= kSegmentBytes - kExifHeader) {
        add(kApp1, kExifName, kExifHeader, exif);
        saysSrgb = exifHasColourSpace(metadata.exif);
    }
    const std::vector<std::uint8_t> xmp = xmpForSaving(metadata.xmp);
    if (!xmp.empty() && xmp.size() <= kSegmentBytes - kXmpHeader)
        add(kApp1, kXmpName, kXmpHeader, xmp);
    const std::vector<std::uint8_t>& srgb = srgbProfileBytes();
    if (!saysSrgb && !srgb.empty() && srgb.size() <= kSegmentBytes - kIccHeader) {
        // One chunk: number 1 of 1.
        const char name[kIccHeader] = {'I', 'C', 'C', '_', 'P',  'R', 'O',
                                       'F', 'I', 'L', 'E', '\0', 1,   1};
        add(kApp2, name, kIccHeader, srgb);
    }
    return segments;
}

}  // namespace pindle::files

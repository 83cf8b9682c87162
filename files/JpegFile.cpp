// JPEG through libjpeg. libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the function that drives the library. Those
// functions hold no C++ object of their own across a libjpeg call (their state lives in
// the caller's frame), so the jump skips no destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "files/ColourProfile.h"
#include "files/ExifBlock.h"
#include "files/FileErrors.h"
#include "files/JpegCoefficients.h"
#include "files/JpegFile.h"
#include "files/JpegMarkers.h"
#include "files/Orientation.h"
#include "files/PhotoFinish.h"
#include "files/Readers.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

// More scans than any encoder makes; a file with thousands of empty progressive scans
// would otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;
// libjpeg's own working memory (whole-picture coefficient buffers of progressive files).
constexpr long kMaxDecoderMemory = 2048L << 20;
// What may be read before the frame header gives the picture's size, and per pixel after
// it: far more than any real file needs, little enough that a sparse or endless file ends.
constexpr std::uint64_t kMetadataBudget = 64u << 20;
constexpr std::uint64_t kBytesPerPixelBudget = 16;
constexpr std::size_t kInputChunk = 64 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
    long warnings;
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (recoverable damage) are counted, not printed.
extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) reinterpret_cast<ErrorManager*>(cinfo->err)->warnings++;
}

extern "C" void jpegOutputMessage(j_common_ptr) {}

[[noreturn]] void failWith(j_common_ptr cinfo, const char* text) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    std::longjmp(errors->jump, 1);
}

void installErrorManager(ErrorManager& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.emit_message = jpegEmitMessage;
    errors.pub.output_message = jpegOutputMessage;
    errors.message[0] = '\0';
    errors.warnings = 0;
}

// A libjpeg data source over a ByteSource, with a byte budget.
struct SourceManager {
    jpeg_source_mgr pub;
    ByteSource* source;
    std::uint64_t position;
    std::uint64_t end;
    std::uint8_t* buffer;
    std::size_t bufferSize;
    char readError[256];
    bool failed;
    MetadataCollector* metadata;  // where the APP1 and APP2 segments read go
};

extern "C" void sourceInit(j_decompress_ptr) {}
extern "C" void sourceTerm(j_decompress_ptr) {}

extern "C" boolean sourceFill(j_decompress_ptr cinfo) {
    SourceManager* s = reinterpret_cast<SourceManager*>(cinfo->src);
    std::size_t got = 0;
    if (s->position < s->end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(s->bufferSize, s->end - s->position));
        try {
            got = s->source->readAt(s->position, want, s->buffer);
        } catch (const std::exception& e) {
            std::snprintf(s->readError, sizeof s->readError, "%s", e.what());
            s->failed = true;
        }
        if (s->failed) failWith(reinterpret_cast<j_common_ptr>(cinfo), s->readError);
    }
    if (got == 0) {
        // The data ended early: libjpeg's own sources warn and insert an end marker, so
        // that the part that was read is still decoded.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        got = 2;
    }
    s->position += got;
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = got;
    return TRUE;
}

extern "C" void sourceSkip(j_decompress_ptr cinfo, long count) {
    SourceManager* s = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0) return;
    const std::size_t n = static_cast<std::size_t>(count);
    if (n <= s->pub.bytes_in_buffer) {
        s->pub.next_input_byte += n;
        s->pub.bytes_in_buffer -= n;
        return;
    }
    s->position += n - s->pub.bytes_in_buffer;
    s->pub.bytes_in_buffer = 0;
}

// The decoder's processor of APP1 and APP2 segments.
extern "C" boolean readMetadataSegment(j_decompress_ptr cinfo) {
    SourceManager* s = reinterpret_cast<SourceManager*>(cinfo->src);
    if (!s->metadata->readSegment(cinfo))
        failWith(reinterpret_cast<j_common_ptr>(cinfo), "Out of memory");
    return TRUE;
}

struct ProgressMonitor {
    jpeg_progress_mgr pub;
};

extern "C" void progressMonitor(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        failWith(cinfo, "The JPEG file has too many scans");
}

// Everything the decoder needs, owned by the caller of decode() so that a jump out of
// libjpeg leaves nothing behind in decode()'s frame.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    SourceManager source;
    ProgressMonitor progress;
    std::vector<std::uint8_t> inputBuffer;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> rgb;
    CoefficientRelease coefficients;
    // What the file carries besides its pixels, and what is done with it while decoding.
    MetadataCollector collector;
    PhotoMetadata metadata;
    std::unique_ptr<SrgbConversion> cmykToSrgb;  // a usable profile of a CMYK file
    std::unique_ptr<OrientedRows> oriented;      // the rows placed upright as they come
    bool asStored = false;                       // no metadata: the pixels as the file stores them
    bool grey = false;
    bool cmyk = false;
    bool created = false;

    ~DecodeState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

void decodeRows(DecodeState& s, Picture& picture) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    const int width = static_cast<int>(cinfo.output_width);
    const int components = cinfo.output_components;
    const int rowsAtOnce = std::max(1, cinfo.rec_outbuf_height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    s.samples.resize(rowBytes * rowsAtOnce);
    s.rgb.resize(static_cast<std::size_t>(width) * 3);
    JSAMPROW rows[16];
    for (int i = 0; i < rowsAtOnce && i < 16; ++i) rows[i] = s.samples.data() + rowBytes * i;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y0 = static_cast<int>(cinfo.output_scanline);
        const JDIMENSION n = jpeg_read_scanlines(&cinfo, rows, std::min(rowsAtOnce, 16));
        for (JDIMENSION r = 0; r < n; ++r) {
            const std::uint8_t* in = rows[r];
            const std::uint8_t* out = in;
            if (components == 4 && s.cmykToSrgb) {
                s.cmykToSrgb->convert(in, s.rgb.data(), static_cast<std::size_t>(width));
                out = s.rgb.data();
            } else if (components == 4) {
                // CMYK as Adobe stores it (inverted): the conversion libjpeg's own tools use.
                for (int x = 0; x < width; ++x) {
                    const double k = in[x * 4 + 3];
                    for (int c = 0; c < 3; ++c)
                        s.rgb[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(
                            static_cast<double>(in[x * 4 + c]) * k / 255.0 + 0.5);
                }
                out = s.rgb.data();
            }
            const int y = y0 + static_cast<int>(r);
            if (s.oriented)
                s.oriented->write(y, out);
            else
                picture.writeRow(y, 0, width, out);
        }
    }
    if (s.oriented) s.oriented->finish();
}

// Returns false with s.errors.message set when libjpeg fails; C++ exceptions (size limit,
// memory) pass through.
bool decode(DecodeState& s, ByteSource& source, const ReadLimits& limits, Picture& picture) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    cinfo.err = &s.errors.pub;
    installErrorManager(s.errors);
    if (setjmp(s.errors.jump)) return false;

    jpeg_create_decompress(&cinfo);
    s.created = true;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    s.coefficients.install(cinfo);
    s.source.pub.init_source = sourceInit;
    s.source.pub.fill_input_buffer = sourceFill;
    s.source.pub.skip_input_data = sourceSkip;
    s.source.pub.resync_to_restart = jpeg_resync_to_restart;
    s.source.pub.term_source = sourceTerm;
    s.source.pub.bytes_in_buffer = 0;
    s.source.pub.next_input_byte = nullptr;
    s.source.source = &source;
    s.source.position = 0;
    s.source.end = std::min(source.size(), kMetadataBudget);
    s.source.buffer = s.inputBuffer.data();
    s.source.bufferSize = s.inputBuffer.size();
    s.source.failed = false;
    s.source.metadata = &s.collector;
    cinfo.src = &s.source.pub;
    s.progress.pub.progress_monitor = progressMonitor;
    cinfo.progress = &s.progress.pub;

    if (source.size() == 0) failWith(reinterpret_cast<j_common_ptr>(&cinfo), "The file is empty");
    if (!s.asStored) {
        jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, readMetadataSegment);
        jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, readMetadataSegment);
    }
    jpeg_read_header(&cinfo, TRUE);
    checkPictureSize(cinfo.image_width, cinfo.image_height, limits);
    s.source.end = std::min<std::uint64_t>(
        source.size(), kMetadataBudget + kBytesPerPixelBudget * cinfo.image_width *
                                             static_cast<std::uint64_t>(cinfo.image_height));

    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_block_smoothing = TRUE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    s.coefficients.outputBegins();
    if (cinfo.output_components != (cmyk ? 4 : 3))
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Unsupported JPEG colour format");
    s.metadata = s.collector.take();
    s.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    s.cmyk = cmyk;
    // A CMYK file's profile converts the CMYK samples; after the simple conversion to RGB it
    // would no longer apply.
    if (cmyk && !s.metadata.icc.empty()) {
        // Adobe's programs store CMYK inverted and say so with their marker; LittleCMS's own
        // jpgicc reads other CMYK files as they are.
        s.cmykToSrgb = std::make_unique<SrgbConversion>(
            s.metadata.icc, cinfo.saw_Adobe_marker ? SampleKind::Cmyk : SampleKind::UninvertedCmyk);
        if (!*s.cmykToSrgb) s.cmykToSrgb.reset();
    }
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const int orientation = exifOrientation(s.metadata.exif);
    if (orientationSwapsSides(orientation))
        picture = Picture(height, width);
    else
        picture = Picture(width, height);
    if (orientation > 1)
        s.oriented = std::make_unique<OrientedRows>(picture, width, height, orientation);
    decodeRows(s, picture);
    // Not jpeg_finish_decompress: the picture is complete, and whatever follows it in the
    // file (to the end of a huge file, perhaps) need not be read.
    jpeg_abort_decompress(&cinfo);
    return true;
}

// The encoder's state, owned by the caller of encode() for the same reason.
struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    std::vector<std::uint8_t> row;
    std::vector<MarkerSegment> segments;  // written after the JFIF header
    bool created = false;

    ~EncodeState() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

bool encode(EncodeState& s, const Picture& picture, std::FILE* out) {
    jpeg_compress_struct& cinfo = s.cinfo;
    cinfo.err = &s.errors.pub;
    installErrorManager(s.errors);
    if (setjmp(s.errors.jump)) return false;

    jpeg_create_compress(&cinfo);
    s.created = true;
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (const MarkerSegment& segment : s.segments)
        jpeg_write_marker(&cinfo, segment.marker, segment.bytes.data(),
                          static_cast<unsigned>(segment.bytes.size()));
    const int width = picture.width();
    while (cinfo.next_scanline < cinfo.image_height) {
        picture.readRow(static_cast<int>(cinfo.next_scanline), 0, width, s.row.data());
        JSAMPROW row = s.row.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Decodes into `picture`; throws FileError with libjpeg's reason when it fails.
void decodeOrThrow(DecodeState& state, ByteSource& source, const ReadLimits& limits,
                   Picture& picture) {
    state.inputBuffer.resize(kInputChunk);
    if (!decode(state, source, limits, picture)) {
        if (state.collector.outOfMemory()) throw std::bad_alloc();
        if (state.source.failed) throw FileError(state.source.readError);
        throw FileError(state.errors.message[0] != '\0' ? state.errors.message
                                                        : "Damaged JPEG file");
    }
}

}  // namespace

Photo readJpegPhoto(ByteSource& source, const ReadLimits& limits) {
    DecodeState state;
    Photo photo;
    decodeOrThrow(state, source, limits, photo.picture);
    photo.metadata = std::move(state.metadata);
    FinishOptions options;
    options.applyExifOrientation = false;  // the decoder placed the rows upright
    options.applyProfile = !state.cmyk;    // the decoder converted a CMYK file's samples
    options.grey = state.grey;
    finishPhoto(photo, options);
    return photo;
}

Picture readJpegAsStored(ByteSource& source, const ReadLimits& limits) {
    DecodeState state;
    state.asStored = true;
    Picture picture;
    decodeOrThrow(state, source, limits, picture);
    return picture;
}

Picture readJpeg(ByteSource& source, const ReadLimits& limits) {
    return readJpegPhoto(source, limits).picture;
}

void writeJpeg(const Picture& picture, std::FILE* out) {
    writeJpeg(picture, out, {});
}

void writeJpeg(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata) {
    if (picture.isEmpty()) throw EmptyPictureError();
    EncodeState state;
    state.row.resize(static_cast<std::size_t>(picture.width()) * 3);
    state.segments = metadataSegments(metadata, picture.width(), picture.height());
    if (!encode(state, picture, out)) throw FileError(state.errors.message);
}

}  // namespace pindle::files

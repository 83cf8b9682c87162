/*
 * Holds the table of picture formats, one record for each way a file is found, read or written. A
 * record binds a reader, a content sniff, its endings and where reading runs, and it can also hold
 * a read function, a writer, a dialog filter and MIME types. Every lookup scans the table.
 * formatRecord by reader returns the first matching record, and by save format it only considers
 * the program's own writers. saveFormats orders the writers by SaveFormat value, and
 * saveFormatOfEntry counts from 1 in that order. The sniffs are fixed byte tests at fixed offsets.
 */
#include "files/PictureFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "files/Writers.h"

namespace pindle::files {

namespace {

// The size check comes before memcmp, so a head too short for the magic at `at` is never a match.
bool startsWith(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t n,
                std::size_t at = 0) {
    return size >= at + n && std::memcmp(head + at, magic, n) == 0;
}

bool isPng(const std::uint8_t* head, std::size_t size) {
    return startsWith(head, size, "\x89PNG\r\n\x1a\n", 8);
}
bool isJpeg(const std::uint8_t* head, std::size_t size) {
    return startsWith(head, size, "\xFF\xD8\xFF", 3);
}
bool isBmp(const std::uint8_t* head, std::size_t size) {
    return startsWith(head, size, "BM", 2);
}
bool isGif(const std::uint8_t* head, std::size_t size) {
    return startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6);
}
bool isWebp(const std::uint8_t* head, std::size_t size) {
    // "RIFF" at offset 0 and "WEBP" at offset 8; the size in bytes 4 to 7 is not looked at.
    return startsWith(head, size, "RIFF", 4) && startsWith(head, size, "WEBP", 4, 8);
}
bool isTiff(const std::uint8_t* head, std::size_t size) {
    // Both byte orders, for classic TIFF (42) and BigTIFF (43).
    return startsWith(head, size, "II*\0", 4) || startsWith(head, size, "MM\0*", 4) ||
           startsWith(head, size, "II+\0", 4) || startsWith(head, size, "MM\0+", 4);
}
bool isIcon(const std::uint8_t* head, std::size_t size) {
    return startsWith(head, size, "\0\0\1\0", 4);
}

// Whether an ISO media file's ftyp box names one of the brands (major or compatible).
bool hasBrand(const std::uint8_t* head, std::size_t size,
              std::initializer_list<const char*> brands) {
    // The box type sits at offset 4, after the box's big-endian size in bytes 0 to 3.
    if (!startsWith(head, size, "ftyp", 4, 4)) return false;
    const std::size_t box =
        static_cast<std::size_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    // The scan stops at whichever ends first, the head or the box. A box of 24 bytes with a head
    // of 64 checks offset 8 (the major brand), skips 12, then checks 16 and 20.
    const std::size_t end = std::min(size, box);
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version
        for (const char* brand : brands)
            if (std::memcmp(head + at, brand, 4) == 0) return true;
    }
    return false;
}
// HEIF and AVIF stills and sequences.
bool isHeif(const std::uint8_t* head, std::size_t size) {
    return hasBrand(head, size, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"});
}
bool isAvif(const std::uint8_t* head, std::size_t size) {
    return hasBrand(head, size, {"avif", "avis"});
}

// The readers that give a picture alone, as photos without metadata.
template <Picture (*read)(ByteSource&, const ReadLimits&)>
Photo pictureOnly(ByteSource& source, const ReadLimits& limits) {
    // The photo gets empty metadata, so saving it writes no blocks.
    return {read(source, limits), {}};
}

using enum PictureFormat;
using enum ReaderPlace;

// The writers of the files layer, with the photo's metadata where the format carries it.
void jpegWriter(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata) {
    // Without metadata the writer is called the way it is called for a picture that never carried
    // any.
    if (metadata.empty())
        writeJpeg(picture, out);
    else
        writeJpeg(picture, out, metadata);
}
void bmpWriter(const Picture& picture, std::FILE* out, const PhotoMetadata&) {
    writeBmp(picture, out);
}
void pngWriter(const Picture& picture, std::FILE* out, const PhotoMetadata&) {
    writePng(picture, out);
}

// The table is a function-local static, built once on first use.
const std::vector<FormatRecord>& table() {
    // In the order of the open dialog's entries. Content sniffing tries the records in this
    // order too: HEIF's ftyp box must be looked for before the icon's four bytes, which a
    // box of 256 bytes would match.
    static const std::vector<FormatRecord> formats = {
        {.reader = Jpeg,
         .name = "JPEG",
         .title = "JPEG",
         .sniff = isJpeg,
         .nameSelects = true,
         .endings = {"jpg", "jpeg"},
         .readIn = InProcess,
         .read = readJpegPhoto,
         .writeIn = WriterPlace::Program,
         .saveFormat = SaveFormat::Jpeg,
         .write = jpegWriter,
         .plainFilter = "*.jpg",
         .writtenAs = "JPEG of quality 90",
         .keepsMetadata = true,
         .mimeTypes = {"image/jpeg"}},
        {.reader = Bmp,
         .name = "BMP",
         .title = "BMP",
         .sniff = isBmp,
         .nameSelects = true,
         .endings = {"bmp"},
         .readIn = InProcess,
         .read = pictureOnly<readBmp>,
         .writeIn = WriterPlace::Program,
         .saveFormat = SaveFormat::Bmp,
         .write = bmpWriter,
         .plainFilter = "*.bmp",
         .writtenAs = "24-bit BMP",
         .mimeTypes = {"image/bmp"}},
        {.reader = Png,
         .name = "PNG",
         .title = "PNG",
         .sniff = isPng,
         .endings = {"png"},
         .readIn = InProcess,
         .read = readPngPhoto,
         .writeIn = WriterPlace::Program,
         .saveFormat = SaveFormat::Png,
         .write = pngWriter,
         .writtenAs = "24-bit PNG",
         .mimeTypes = {"image/png"}},
        {.reader = Webp,
         .name = "WebP",
         .title = "WebP",
         .sniff = isWebp,
         .endings = {"webp"},
         .readIn = DecoderHelper,
         .read = readWebpPhoto,
         .readNote = "first frame",
         .writeIn = WriterPlace::Program,
         .saveFormat = SaveFormat::Webp,
         .write = writeWebp,
         .writtenAs = "lossless WebP",
         .keepsMetadata = true,
         .mimeTypes = {"image/webp"}},
        {.reader = Heif,
         .name = "HEIF",
         .title = "HEIF",
         .sniff = isHeif,
         .endings = {"heic", "heif", "hif"},
         .readIn = DecoderHelper,
         .read = readHeifPhoto,
         .readNote = "primary image",
         .mimeTypes = {"image/heic", "image/heif"}},
        {.reader = Heif,
         .name = "AVIF",
         .title = "AVIF",
         .sniff = isAvif,
         .endings = {"avif"},
         .readIn = DecoderHelper,
         .read = readHeifPhoto,
         .readNote = "primary image",
         .mimeTypes = {"image/avif"}},
        {.reader = Tiff,
         .name = "TIFF",
         .title = "TIFF",
         .sniff = isTiff,
         .endings = {"tif", "tiff"},
         .readIn = DecoderHelper,
         .read = readTiffPhoto,
         .readNote = "first page",
         .mimeTypes = {"image/tiff"}},
        {.reader = Gif,
         .name = "GIF",
         .title = "GIF",
         .sniff = isGif,
         .endings = {"gif"},
         .readIn = InProcess,
         .read = pictureOnly<readGif>,
         .readNote = "first frame",
         .mimeTypes = {"image/gif"}},
        {.reader = Icon,
         .name = "ICO",
         .title = "Icon",
         .sniff = isIcon,
         .nameSelects = true,
         .endings = {"ico"},
         .readIn = InProcess,
         .read = pictureOnly<readIcon>,
         .readNote = "largest image",
         .mimeTypes = {"image/vnd.microsoft.icon"}},
        {.reader = Wmf,
         .name = "WMF",
         .title = "Windows metafile",
         .nameSelects = true,
         .endings = {"wmf"},
         .readIn = MetafileHelper,
         .read = pictureOnly<readWmf>,
         .mimeTypes = {"image/wmf"}},
        {.reader = Emf,
         .name = "EMF",
         .title = "Enhanced metafile",
         .nameSelects = true,
         .endings = {"emf"},
         .readIn = MetafileHelper,
         .read = pictureOnly<readEmf>,
         .mimeTypes = {"image/emf"}},
        // pindle-batch's own format, read and written by batch/BatchFiles.cpp.
        {.reader = Ppm,
         .name = "PPM",
         .title = "binary PPM",
         .endings = {"ppm"},
         .readIn = BatchTool,
         .readNote = "P6, maxval 255",
         .writeIn = WriterPlace::BatchTool,
         .writtenAs = "binary PPM",
         .mimeTypes = {"image/x-portable-pixmap"}},
    };
    return formats;
}

// Only ASCII letters change, and the table's endings are lower case to match.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

const std::vector<FormatRecord>& pictureFormats() {
    return table();
}

// HEIF and AVIF share the reader Heif, so this returns the HEIF record, which comes first.
const FormatRecord& formatRecord(PictureFormat reader) {
    for (const FormatRecord& f : table())
        if (f.reader == reader) return f;
    // Asking for a reader that has no record is a programming error, not a file error.
    throw std::logic_error("no such picture format");
}

const FormatRecord& formatRecord(SaveFormat writer) {
    for (const FormatRecord& f : table())
        if (f.writeIn == WriterPlace::Program && f.saveFormat == writer) return f;
    throw std::logic_error("no such save format");
}

std::vector<const FormatRecord*> saveFormats() {
    std::vector<const FormatRecord*> writers;
    for (const FormatRecord& f : table())
        if (f.writeIn == WriterPlace::Program) writers.push_back(&f);
    // Ordered by SaveFormat value, not by table order.
    std::sort(writers.begin(), writers.end(), [](const FormatRecord* a, const FormatRecord* b) {
        return a->saveFormat < b->saveFormat;
    });
    return writers;
}

SaveFormat saveFormatOfEntry(int entry) {
    const std::vector<const FormatRecord*> writers = saveFormats();
    // Entries count from 1: entry 2 is writers[1]. Entry 0, a negative entry or one past the end
    // gives the first writer.
    if (entry >= 1 && entry <= static_cast<int>(writers.size()))
        return writers[static_cast<std::size_t>(entry - 1)]->saveFormat;
    return writers.front()->saveFormat;
}

bool programReads(const FormatRecord& format) {
    // Every record in this table except the batch tool's PPM counts as readable by the program.
    return format.readIn != ReaderPlace::BatchTool;
}

bool hasEnding(const std::string& name, const FormatRecord& format) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // The extension must follow the last "/": "dir.x/photo" has none, and "photo." has an empty
    // one that matches no ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = lower(name.substr(dot + 1));
    return std::find(format.endings.begin(), format.endings.end(), extension) !=
           format.endings.end();
}

std::vector<std::string> programMimeTypes() {
    std::vector<std::string> types;
    for (const FormatRecord& f : table())
        if (programReads(f)) types.insert(types.end(), f.mimeTypes.begin(), f.mimeTypes.end());
    return types;
}

std::string joinedList(const std::vector<std::string>& items, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With "and", {"A", "B", "C"} gives "A, B and C", two items give "A and B", one gives "A",
        // and none gives "".
        if (i > 0) text += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace pindle::files

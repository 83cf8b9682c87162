/*
 * Chooses a reader for a file or for bytes in memory and runs the format table's read function.
 * Content is sniffed first, and the name's reader is used only when the content says nothing. When
 * neither selects a reader, the message names the format the name promised, or lists every
 * readable format. Every failure of an icon file becomes an IconError, and openWith turns any
 * exception into an OpenResult message.
 */
#include "files/PictureFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "files/ByteSource.h"
#include "picture/PictureLimits.h"

namespace pindle::files {

namespace {

// Only ASCII letters change, so other bytes of a UTF-8 name stay as they are.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// For a name that promises a format known by content alone, when the content is not that
// format: the name of the format's reader ("HEIF" for ".avif" too).
const char* promisedFormat(const std::string& name) {
    // Only formats found by content and not by name count. For "photo.avif" holding something
    // else, the AVIF record's reader Heif gives "HEIF".
    for (const FormatRecord& f : pictureFormats())
        if (f.sniff && !f.nameSelects && programReads(f) && hasEnding(name, f))
            return formatRecord(f.reader).name;
    return nullptr;
}

// "This file type cannot be opened (only JPEG, BMP, ..., WMF and EMF)".
std::string unknownTypeMessage() {
    // Names come in table order and are joined as "A, B and C" by joinedList.
    std::vector<std::string> names;
    for (const FormatRecord& f : pictureFormats())
        if (programReads(f)) names.push_back(f.name);
    return "This file type cannot be opened (only " + joinedList(names, "and") + ")";
}

}  // namespace

void checkPictureSize(std::int64_t width, std::int64_t height, const ReadLimits& limits) {
    // The smaller of the caller's limit and kMaxPixels applies. The division avoids overflowing
    // width * height: with limit 100 and width 10, height 11 throws because 11 > 10. A width of 0
    // passes any height.
    const std::int64_t limit = std::min(limits.maxPixels, kMaxPixels);
    if (width < 0 || height < 0 || (width != 0 && height > limit / width))
        throw PictureTooLarge(width, height);
}

PictureFormat readerForName(const std::string& name) {
    const std::string upperName = upper(name);
    for (const FormatRecord& f : pictureFormats()) {
        if (!f.nameSelects) continue;
        for (const std::string_view ending : f.endings) {
            // Three letters: the name's last three characters, with or without a dot.
            std::string key = ending.size() == 3 ? "" : ".";
            key += upper(ending);
            if (endsWith(upperName, key)) return f.reader;
        }
    }
    return PictureFormat::None;
}

bool fileExists(const std::string& name) {
    struct stat info {};
    // An empty name counts as absent without asking the file system.
    return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

PictureFormat readerForContent(const std::uint8_t* head, std::size_t size) {
    // The first record in table order whose sniff matches wins.
    for (const FormatRecord& f : pictureFormats())
        if (f.sniff && f.sniff(head, size)) return f.reader;
    return PictureFormat::None;
}

Photo readPhotoFile(const std::string& name, const ReadLimits& limits) {
    if (!fileExists(name)) throw FileError("The file does not exist");
    struct stat info {};
    // A folder is not opened for sniffing, so it falls to its name's reader.
    const bool folder = ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    PictureFormat format = PictureFormat::None;
    if (!folder) {
        // The content decides; a file that cannot be opened falls to the name's reader,
        // which gives the reason.
        try {
            // A failure to open or read the head is swallowed and leaves format at None, so the
            // name's reader gives the reason.
            InputFile head(name);
            const std::vector<std::uint8_t> bytes = head.bytes(0, kContentHeadBytes);
            format = readerForContent(bytes.data(), bytes.size());
        } catch (const FileError&) {
        }
    }
    if (format == PictureFormat::None) format = readerForName(name);
    if (format == PictureFormat::None) {
        // Here a name that promises a sniffable format whose content did not match gives, for
        // example, "This is not a HEIF file".
        if (const char* promised = promisedFormat(name))
            throw FileError(std::string("This is not a ") + promised + " file");
        throw FileError(unknownTypeMessage());
    }
    if (format == PictureFormat::Icon) {
        // A folder is no icon file at all; whatever else stops an existing icon file from
        // being read is the icon's failure.
        if (folder) throw FileError("This is a folder, not a file");
        // An IconError passes through unchanged, and any other FileError of an icon file is turned
        // into an IconError with the same text.
        try {
            InputFile file(name);
            return formatRecord(format).read(file, limits);
        } catch (const IconError&) {
            throw;
        } catch (const FileError& e) {
            throw IconError(e.what());
        }
    }
    const FormatRecord& record = formatRecord(format);
    // A record with no read function is refused here instead of being called.
    if (!record.read) throw FileError("This file type cannot be opened");
    InputFile file(name);
    return record.read(file, limits);
}

Picture readPictureFile(const std::string& name, const ReadLimits& limits) {
    // The metadata is read and then dropped.
    return readPhotoFile(name, limits).picture;
}

Photo readPhotoData(const std::vector<std::uint8_t>& bytes, const ReadLimits& limits) {
    // At most kContentHeadBytes are sniffed, fewer when the data is shorter.
    const PictureFormat format =
        readerForContent(bytes.data(), std::min(bytes.size(), kContentHeadBytes));
    if (format == PictureFormat::None) throw FileError(unknownTypeMessage());
    const FormatRecord& record = formatRecord(format);
    if (!record.read) throw FileError("This file type cannot be opened");
    MemorySource source(bytes);
    // Only the icon read needs its FileErrors turned into IconErrors.
    if (format != PictureFormat::Icon) return record.read(source, limits);
    try {
        return record.read(source, limits);
    } catch (const IconError&) {
        throw;
    } catch (const FileError& e) {
        throw IconError(e.what());
    }
}

namespace {

// The read with every failure turned into the message of the failed Open, naming `name`.
template <typename Read>
OpenResult openWith(const std::string& name, Read read) {
    OpenResult result;
    std::string reason;
    // The handlers are tried in order: an IconError gets the icon message, with no separators;
    // running out of memory gets a fixed reason; any other std::exception gives its own text.
    try {
        Photo photo = read();
        result.picture = std::move(photo.picture);
        result.metadata = std::move(photo.metadata);
        result.ok = true;
        return result;
    } catch (const IconError& e) {
        result.iconFailure = true;
        result.message = "Input picture" + name + "Error:" + e.what();
        return result;
    } catch (const std::bad_alloc&) {
        reason = "Not enough memory for this picture";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // "Error, no picture", the name and the reason go on three lines.
    result.message = std::string(kErrorNoPictureText) + "\n" + name + "\n" + reason;
    return result;
}

}  // namespace

OpenResult openPictureFile(const std::string& name, const ReadLimits& limits) {
    // The lambda holds references and runs inside openWith, while name and limits still exist.
    return openWith(name, [&] { return readPhotoFile(name, limits); });
}

OpenResult openPictureData(const std::vector<std::uint8_t>& bytes, const std::string& name,
                           const ReadLimits& limits) {
    return openWith(name, [&] { return readPhotoData(bytes, limits); });
}

}  // namespace pindle::files

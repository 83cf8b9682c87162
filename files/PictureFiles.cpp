#include "files/PictureFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "files/ByteSource.h"
#include "picture/PictureLimits.h"

namespace pindle::files {

namespace {

// The extension: from the last "." of the name, if that dot comes after the last "/".
std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

Photo readAs(PictureFormat format, ByteSource& source, const ReadLimits& limits) {
    switch (format) {
        case PictureFormat::Bmp:
            return {readBmp(source, limits), {}};
        case PictureFormat::Jpeg:
            return readJpegPhoto(source, limits);
        case PictureFormat::Icon:
            return {readIcon(source, limits), {}};
        case PictureFormat::Wmf:
            return {readWmf(source, limits), {}};
        case PictureFormat::Emf:
            return {readEmf(source, limits), {}};
        case PictureFormat::Png:
            return readPngPhoto(source, limits);
        case PictureFormat::Gif:
            return {readGif(source, limits), {}};
        case PictureFormat::Webp:
            return readWebpPhoto(source, limits);
        case PictureFormat::Tiff:
            return readTiffPhoto(source, limits);
        case PictureFormat::Heif:
            return readHeifPhoto(source, limits);
        case PictureFormat::None:
            break;
    }
    throw FileError("This file type cannot be opened");
}

bool startsWith(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t n,
                std::size_t at = 0) {
    return size >= at + n && std::memcmp(head + at, magic, n) == 0;
}

// The brands of an ISO media file's ftyp box (major and compatible) that make it a HEIF or
// AVIF still picture or sequence.
bool heifBrand(const std::uint8_t* head, std::size_t size) {
    if (!startsWith(head, size, "ftyp", 4, 4)) return false;
    const std::size_t box =
        static_cast<std::size_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    const std::size_t end = std::min(size, box);
    static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                          "heis", "mif1", "msf1", "avif", "avis"};
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version
        for (const char* brand : kBrands)
            if (std::memcmp(head + at, brand, 4) == 0) return true;
    }
    return false;
}

// Names that promise one of the formats known by content alone, for the message when the
// content is not that format.
const char* promisedFormat(const std::string& name) {
    const std::string extension = upper(extensionOf(name));
    if (extension == ".PNG") return "PNG";
    if (extension == ".GIF") return "GIF";
    if (extension == ".WEBP") return "WebP";
    if (extension == ".TIF" || extension == ".TIFF") return "TIFF";
    if (extension == ".HEIC" || extension == ".HEIF" || extension == ".HIF" || extension == ".AVIF")
        return "HEIF";
    return nullptr;
}

}  // namespace

void checkPictureSize(std::int64_t width, std::int64_t height, const ReadLimits& limits) {
    const std::int64_t limit = std::min(limits.maxPixels, kMaxPixels);
    if (width < 0 || height < 0 || (width != 0 && height > limit / width))
        throw PictureTooLarge(width, height);
}

PictureFormat readerForName(const std::string& name) {
    // First stage: the extension, exactly as written.
    const std::string extension = extensionOf(name);
    if (extension == ".bmp") return PictureFormat::Bmp;
    if (extension == ".jpg") return PictureFormat::Jpeg;
    // Second stage: the last three characters, in upper case.
    if (endsWith(upper(name), ".JPEG")) return PictureFormat::Jpeg;
    const std::string key = upper(name.size() >= 3 ? name.substr(name.size() - 3) : name);
    if (key == "BMP") return PictureFormat::Bmp;
    if (key == "JPG") return PictureFormat::Jpeg;
    if (key == "ICO") return PictureFormat::Icon;
    if (key == "WMF") return PictureFormat::Wmf;
    if (key == "EMF") return PictureFormat::Emf;
    return PictureFormat::None;
}

bool fileExists(const std::string& name) {
    struct stat info {};
    return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

PictureFormat readerForContent(const std::uint8_t* head, std::size_t size) {
    if (startsWith(head, size, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (startsWith(head, size, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (startsWith(head, size, "BM", 2)) return PictureFormat::Bmp;
    if (startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6))
        return PictureFormat::Gif;
    if (startsWith(head, size, "RIFF", 4) && startsWith(head, size, "WEBP", 4, 8))
        return PictureFormat::Webp;
    if (startsWith(head, size, "II*\0", 4) || startsWith(head, size, "MM\0*", 4) ||
        startsWith(head, size, "II+\0", 4) || startsWith(head, size, "MM\0+", 4))
        return PictureFormat::Tiff;
    if (heifBrand(head, size)) return PictureFormat::Heif;
    if (startsWith(head, size, "\0\0\1\0", 4)) return PictureFormat::Icon;
    return PictureFormat::None;
}

Photo readPhotoFile(const std::string& name, const ReadLimits& limits) {
    if (!fileExists(name)) throw FileError("The file does not exist");
    struct stat info {};
    const bool folder = ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    PictureFormat format = PictureFormat::None;
    if (!folder) {
        // The content decides; a file that cannot be opened falls to the name's reader,
        // which gives the reason.
        try {
            InputFile head(name);
            const std::vector<std::uint8_t> bytes = head.bytes(0, kContentHeadBytes);
            format = readerForContent(bytes.data(), bytes.size());
        } catch (const FileError&) {
        }
    }
    if (format == PictureFormat::None) format = readerForName(name);
    if (format == PictureFormat::None) {
        if (const char* promised = promisedFormat(name))
            throw FileError(std::string("This is not a ") + promised + " file");
        throw FileError(
            "This file type cannot be opened (only BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF, AVIF, "
            "ICO, WMF and EMF)");
    }
    if (format == PictureFormat::Icon) {
        // A folder is no icon file at all; whatever else stops an existing icon file from
        // being read is the icon's failure.
        if (folder) throw FileError("This is a folder, not a file");
        try {
            InputFile file(name);
            return {readIcon(file, limits), {}};
        } catch (const IconError&) {
            throw;
        } catch (const FileError& e) {
            throw IconError(e.what());
        }
    }
    InputFile file(name);
    return readAs(format, file, limits);
}

Picture readPictureFile(const std::string& name, const ReadLimits& limits) {
    return readPhotoFile(name, limits).picture;
}

OpenResult openPictureFile(const std::string& name, const ReadLimits& limits) {
    OpenResult result;
    std::string reason;
    try {
        Photo photo = readPhotoFile(name, limits);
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
    result.message = std::string(kErrorNoPictureText) + "\n" + name + "\n" + reason;
    return result;
}

}  // namespace pindle::files

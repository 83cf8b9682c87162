#include "files/PictureFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <new>

#include "files/ByteSource.h"
#include "files/Writers.h"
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

Picture readAs(PictureFormat format, ByteSource& source, const ReadLimits& limits) {
    switch (format) {
        case PictureFormat::Bmp:
            return readBmp(source, limits);
        case PictureFormat::Jpeg:
            return readJpeg(source, limits);
        case PictureFormat::Icon:
            return readIcon(source, limits);
        case PictureFormat::Wmf:
            return readWmf(source, limits);
        case PictureFormat::Emf:
            return readEmf(source, limits);
        case PictureFormat::None:
            break;
    }
    throw FileError("This file type cannot be opened");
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

Picture readPictureFile(const std::string& name, const ReadLimits& limits) {
    const PictureFormat format = readerForName(name);
    if (!fileExists(name)) throw FileError("The file does not exist");
    if (format == PictureFormat::None)
        throw FileError("This file type cannot be opened (only BMP, JPEG, ICO, WMF and EMF)");
    if (format == PictureFormat::Icon) {
        // A folder is no icon file at all; whatever else stops an existing icon file from
        // being read is the icon's failure.
        struct stat info {};
        if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw FileError("This is a folder, not a file");
        try {
            InputFile file(name);
            return readIcon(file, limits);
        } catch (const IconError&) {
            throw;
        } catch (const FileError& e) {
            throw IconError(e.what());
        }
    }
    InputFile file(name);
    return readAs(format, file, limits);
}

OpenResult openPictureFile(const std::string& name, const ReadLimits& limits) {
    OpenResult result;
    std::string reason;
    try {
        result.picture = readPictureFile(name, limits);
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

std::string saveName(const std::string& chosen, SaveFormat format) {
    const std::string extension = format == SaveFormat::Jpeg ? ".jpg" : ".bmp";
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return chosen.substr(0, dot) + extension;
    return chosen + extension;
}

void writePictureFile(const std::string& name, const Picture& picture, SaveFormat format) {
    if (picture.isEmpty()) throw EmptyPictureError();
    writeFileSafely(name, [&](std::FILE* out) {
        if (format == SaveFormat::Jpeg)
            writeJpeg(picture, out);
        else
            writeBmp(picture, out);
    });
}

}  // namespace pindle::files

// The formats of the file dialogs and what a save writes.
#include <algorithm>
#include <string>
#include <vector>

#include "files/PictureFiles.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

struct FormatEntry {
    const char* title;
    std::vector<const char*> endings;  // lower case, without the dot
};

// The formats the program reads, in the order of the open dialog's own entries.
const std::vector<FormatEntry>& readableFormats() {
    static const std::vector<FormatEntry> formats = {
        {"JPEG", {"jpg", "jpeg"}},
        {"BMP", {"bmp"}},
        {"PNG", {"png"}},
        {"WebP", {"webp"}},
        {"HEIF", {"heic", "heif", "hif"}},
        {"AVIF", {"avif"}},
        {"TIFF", {"tif", "tiff"}},
        {"GIF", {"gif"}},
        {"Icon", {"ico"}},
        {"Windows metafile", {"wmf"}},
        {"Enhanced metafile", {"emf"}},
    };
    return formats;
}

std::string upperCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return s;
}

// "*.png *.PNG" for the endings.
std::string patterns(const std::vector<const char*>& endings) {
    std::string text;
    for (const char* ending : endings)
        for (const std::string& e : {std::string(ending), upperCase(ending)})
            text += (text.empty() ? "*." : " *.") + e;
    return text;
}

const char* extensionFor(SaveFormat format) {
    switch (format) {
        case SaveFormat::Bmp:
            return ".bmp";
        case SaveFormat::Png:
            return ".png";
        case SaveFormat::Webp:
            return ".webp";
        case SaveFormat::Jpeg:
            break;
    }
    return ".jpg";
}

}  // namespace

std::vector<std::string> openFilters() {
    std::vector<const char*> all;
    for (const FormatEntry& f : readableFormats())
        all.insert(all.end(), f.endings.begin(), f.endings.end());
    std::vector<std::string> filters = {"All pictures (" + patterns(all) + ")", "*.jpg", "*.bmp"};
    for (const FormatEntry& f : readableFormats())
        filters.push_back(std::string(f.title) + " (" + patterns(f.endings) + ")");
    return filters;
}

std::vector<std::string> saveFilters() {
    return {"*.jpg", "*.bmp", "PNG (*.png)", "WebP (*.webp)"};
}

std::optional<SaveFormat> saveFormatForName(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string extension = upperCase(name.substr(dot));
    if (extension == ".JPG" || extension == ".JPEG") return SaveFormat::Jpeg;
    if (extension == ".BMP") return SaveFormat::Bmp;
    if (extension == ".PNG") return SaveFormat::Png;
    if (extension == ".WEBP") return SaveFormat::Webp;
    return {};
}

std::string saveName(const std::string& chosen, SaveFormat format) {
    const std::string extension = extensionFor(format);
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return chosen.substr(0, dot) + extension;
    return chosen + extension;
}

SaveTarget saveTarget(const std::string& chosen, SaveFormat filterFormat) {
    if (const std::optional<SaveFormat> typed = saveFormatForName(chosen)) return {chosen, *typed};
    return {saveName(chosen, filterFormat), filterFormat};
}

void writePictureFile(const std::string& name, const Picture& picture, SaveFormat format,
                      const PhotoMetadata& metadata) {
    if (picture.isEmpty()) throw EmptyPictureError();
    writeFileSafely(name, [&](std::FILE* out) {
        switch (format) {
            case SaveFormat::Jpeg:
                if (metadata.empty())
                    writeJpeg(picture, out);
                else
                    writeJpeg(picture, out, metadata);
                break;
            case SaveFormat::Bmp:
                writeBmp(picture, out);
                break;
            case SaveFormat::Png:
                writePng(picture, out);
                break;
            case SaveFormat::Webp:
                writeWebp(picture, out, metadata);
                break;
        }
    });
}

}  // namespace pindle::files

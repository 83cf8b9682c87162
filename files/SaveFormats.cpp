// The formats of the file dialogs and what a save writes.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/PictureFiles.h"
#include "files/PictureFormats.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

// Only ASCII letters change; other bytes pass through as they are.
std::string upperCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return out;
}

// "*.png *.PNG" for the endings.
std::string patterns(const std::vector<std::string_view>& endings) {
    // Each ending gives its stored and its upper-case form: {"png", "jpg"} gives "*.png *.PNG
    // *.jpg *.JPG".
    std::string text;
    for (const std::string_view ending : endings)
        for (const std::string& e : {std::string(ending), upperCase(ending)})
            text += (text.empty() ? "*." : " *.") + e;
    return text;
}

}  // namespace

std::vector<std::string> openFilters() {
    std::vector<std::string_view> all;
    // The first slot waits for the all-pictures filter, which is built once every readable ending
    // is collected; the plain filters follow it, then one titled filter per readable format.
    std::vector<std::string> filters = {""};
    for (const FormatRecord& f : pictureFormats()) {
        if (!programReads(f)) continue;
        all.insert(all.end(), f.endings.begin(), f.endings.end());
        if (f.plainFilter) filters.push_back(f.plainFilter);
    }
    filters.front() = "All pictures (" + patterns(all) + ")";
    for (const FormatRecord& f : pictureFormats())
        if (programReads(f))
            filters.push_back(std::string(f.title) + " (" + patterns(f.endings) + ")");
    return filters;
}

std::vector<std::string> saveFilters() {
    std::vector<std::string> filters;
    for (const FormatRecord* f : saveFormats())
        filters.push_back(f->plainFilter ? std::string(f->plainFilter)
                                         : std::string(f->title) + " (*." +
                                               std::string(f->endings.front()) + ")");
    return filters;
}

std::optional<SaveFormat> saveFormatForName(const std::string& name) {
    for (const FormatRecord* f : saveFormats())
        if (hasEnding(name, *f)) return f->saveFormat;
    return {};
}

std::string saveName(const std::string& chosen, SaveFormat format) {
    std::string extension = ".";
    extension += formatRecord(format).endings.front();
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    // Only a dot after the last slash starts an extension: for PNG, "c.jpg" becomes "c.png", but
    // "a.b/c" becomes "a.b/c.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return chosen.substr(0, dot) + extension;
    return chosen + extension;
}

SaveTarget saveTarget(const std::string& chosen, SaveFormat filterFormat) {
    // An ending the user typed that names a save format wins over the dialog's filter; otherwise
    // the filter's format sets the ending.
    if (const std::optional<SaveFormat> typed = saveFormatForName(chosen)) return {chosen, *typed};
    return {saveName(chosen, filterFormat), filterFormat};
}

void writePictureFile(const std::string& name, const Picture& picture, SaveFormat format,
                      const PhotoMetadata& metadata) {
    // Checked first so an empty picture never creates a temporary file.
    if (picture.isEmpty()) throw EmptyPictureError();
    const FormatRecord& record = formatRecord(format);
    // The format's writer runs inside the safe write, so a throw from it removes the partial file
    // and leaves the target as it was.
    writeFileSafely(name, [&](std::FILE* out) { record.write(picture, out, metadata); });
}

}  // namespace pindle::files

/*
 * Turns the command line's files and folders into a list of batch items, each with its kind and an
 * output path under OUTDIR, and decides whether an earlier run already finished an item.
 * collectInputs walks the inputs and sorts each folder's files. kindOf classifies every file by
 * its first bytes, then by its name. outputPlace and outputName give the output path, and a second
 * input landing on an output that is already taken is refused. outputComplete compares
 * modification times, so a repeated run skips work that is already done.
 */
#include "batch/BatchInputs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <system_error>

#include "files/ByteSource.h"
#include "files/PictureFiles.h"

namespace fs = std::filesystem;

namespace pindle::batch {

namespace {

// The endings that make a file a video, lower case.
constexpr std::array<std::string_view, 6> kVideoEndings = {"mp4", "m4v",  "mov",
                                                           "mkv", "webm", "avi"};

// Gives the extension without its dot, in lower case: "a.JPG" gives "jpg", and a name without a
// dot gives an empty string.
std::string lowerEnding(const fs::path& name) {
    std::string ending = name.extension().string();
    if (!ending.empty()) ending.erase(0, 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

bool isVideoName(const fs::path& name) {
    const std::string ending = lowerEnding(name);
    return std::find(kVideoEndings.begin(), kVideoEndings.end(), ending) != kVideoEndings.end();
}

// A WebP whose extended header says it is animated (VP8X, animation flag).
bool isAnimatedWebp(const std::uint8_t* head, std::size_t size) {
    // Bytes 12 to 15 must read "VP8X" and bit 0x02 of byte 20 must be set; a head shorter than 21
    // bytes is never animated.
    return size >= 21 && std::equal(head + 12, head + 16, "VP8X") && (head[20] & 0x02) != 0;
}

// What a file is, by its first bytes and its name; nullopt when it is no picture.
std::optional<InputKind> kindOf(const fs::path& file) {
    std::array<std::uint8_t, files::kContentHeadBytes> head{};
    std::size_t got = 0;
    try {
        files::InputFile in(file.string());
        got = in.readAt(0, head.size(), head.data());
    } catch (const std::exception&) {
        // Unreadable: the reader says why when it is tried.
        return InputKind::Picture;
    }
    // Content wins over the name: a GIF named ".mp4" is still an animation. The name's ending is
    // consulted only when no reader recognises the bytes.
    const files::PictureFormat format = files::readerForContent(head.data(), got);
    if (format == files::PictureFormat::Gif) return InputKind::Animation;
    if (format == files::PictureFormat::Webp)
        return isAnimatedWebp(head.data(), got) ? InputKind::Animation : InputKind::Picture;
    if (format != files::PictureFormat::None) return InputKind::Picture;
    if (isVideoName(file)) return InputKind::Video;
    const std::string name = file.string();
    if (files::readerForName(name) != files::PictureFormat::None ||
        files::hasEnding(name, files::formatRecord(files::PictureFormat::Ppm)))
        return InputKind::Picture;  // a metafile, a PPM, or a damaged picture: the reader says
    return std::nullopt;
}

bool hidden(const fs::path& name) {
    const std::string text = name.filename().string();
    return !text.empty() && text[0] == '.';
}

}  // namespace

std::optional<files::SaveFormat> outputFormatNamed(const std::string& name) {
    // Keys are exact and lower case, so "JPG" or "Png" give nullopt.
    static const std::map<std::string, files::SaveFormat> kNames = {
        {"jpeg", files::SaveFormat::Jpeg}, {"jpg", files::SaveFormat::Jpeg},
        {"png", files::SaveFormat::Png},   {"webp", files::SaveFormat::Webp},
        {"bmp", files::SaveFormat::Bmp},
    };
    const auto found = kNames.find(name);
    if (found == kNames.end()) return std::nullopt;
    return found->second;
}

fs::path outputPlace(const std::string& input) {
    // Normalising comes first, so "a/../b.jpg" becomes "b.jpg" and stays relative, while
    // "../x/a.jpg" still holds ".." and keeps only "a.jpg".
    const fs::path path = fs::path(input).lexically_normal();
    const bool leaves =
        std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
    if (path.is_absolute() || leaves) {
        // A path ending in a separator has no file name, so "/data/photos/" gives the folder's own
        // name, "photos".
        fs::path last = path.has_filename() ? path.filename() : path.parent_path().filename();
        return last;
    }
    // "photos/" and "photos" are one folder; "." is OUTDIR itself.
    fs::path kept;
    for (const fs::path& part : path)
        if (!part.empty() && part != ".") kept /= part;
    return kept;
}

std::string outputName(const std::string& name, InputKind kind,
                       std::optional<files::SaveFormat> format) {
    if (kind == InputKind::Video) return name;
    const fs::path path(name);
    const std::string ending = lowerEnding(path);
    auto withEnding = [&](std::string_view newEnding) {
        fs::path out = path;
        out.replace_extension(std::string(".").append(newEnding));
        return out.string();
    };
    if (kind == InputKind::Animation) {
        // Animations keep their frames: as GIF or WebP, WebP when asked for.
        if (format == files::SaveFormat::Webp) return ending == "webp" ? name : withEnding("webp");
        return ending == "gif" || ending == "webp" ? name : withEnding("gif");
    }
    if (format) {
        const files::FormatRecord& record = files::formatRecord(*format);
        // When the name has none of the format's endings, the format's first ending replaces the
        // name's.
        return files::hasEnding(name, record) ? name : withEnding(record.endings.front());
    }
    if (files::saveFormatForName(name) ||
        files::hasEnding(name, files::formatRecord(files::PictureFormat::Ppm)))
        return name;
    // Any other ending, or none at all, becomes ".jpg".
    return withEnding("jpg");
}

InputList collectInputs(const std::vector<std::string>& inputs, const std::string& outDir,
                        std::optional<files::SaveFormat> format) {
    InputList list;
    std::error_code error;
    const fs::path outCanonical = fs::weakly_canonical(outDir, error);
    std::map<std::string, std::string> outputsTaken;  // output -> the input that has it

    auto add = [&](const fs::path& file, const fs::path& place) {
        const std::optional<InputKind> kind = kindOf(file);
        if (!kind) {
            list.notPictures.push_back(file.string());
            return;
        }
        const std::string output =
            (fs::path(outDir) / outputName(place.string(), *kind, format)).string();
        // The first input to claim an output keeps it; any later input with the same output is
        // listed as refused, naming the first.
        const auto [taken, fresh] = outputsTaken.emplace(output, file.string());
        if (!fresh) {
            list.refused.push_back(file.string() + ": its output " + output +
                                   " is already the output of " + taken->second);
            return;
        }
        list.items.push_back({file.string(), output, *kind});
    };

    for (const std::string& input : inputs) {
        const fs::path root(input);
        // Anything that is not a folder, including a name that does not exist, is added as a
        // single file; kindOf calls an unreadable file a picture.
        if (!fs::is_directory(root, error)) {
            add(root, outputPlace(input));
            continue;
        }
        // The folder's files in a stable order, whatever order the file system lists them in.
        std::vector<fs::path> files;
        fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied,
                                              error);
        if (error) {
            list.refused.push_back(input + ": " + error.message());
            continue;
        }
        for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) {
                list.refused.push_back(it->path().string() + ": " + error.message());
                break;
            }
            const fs::path& path = it->path();
            std::error_code same;
            // Hidden names and the output folder are skipped, and recursion into them is switched
            // off, so an OUTDIR inside an input folder does not feed its own outputs back in.
            if (hidden(path) ||
                (it->is_directory(same) && fs::equivalent(path, outCanonical, same))) {
                if (it->is_directory(same)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(same)) files.push_back(path);
        }
        // Sorting full paths makes the item order, and so which input wins a shared output, the
        // same on every run.
        std::sort(files.begin(), files.end());
        const fs::path base = outputPlace(input);
        // Each file keeps its place below the folder: the input "photos" with the file
        // "photos/2024/a.jpg" gives "photos/2024/a.jpg" under OUTDIR.
        for (const fs::path& file : files) add(file, base / file.lexically_relative(root));
    }
    return list;
}

bool outputComplete(const BatchItem& item, const std::string& recipe) {
    std::error_code error;
    if (!fs::is_regular_file(item.output, error)) return false;
    const auto written = fs::last_write_time(item.output, error);
    if (error) return false;
    // A missing or unreadable output, input or recipe counts as not done. Only a strictly newer
    // source forces a redo, so an output with the same time as its source counts as done.
    for (const std::string& source : {item.input, recipe}) {
        if (source.empty()) continue;
        const auto changed = fs::last_write_time(source, error);
        if (error || changed > written) return false;
    }
    return true;
}

}  // namespace pindle::batch

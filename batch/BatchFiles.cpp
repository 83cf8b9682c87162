/*
 * Reads and writes the picture files of pindle-batch. PPM goes through its own small reader and
 * writer, and every other format goes through the program's files library. Errors come out as
 * batch FileError messages that name the file. readPictureFile and writePictureFile choose the
 * path by the name's ending. formatsHelp builds the --help text from the same formats table, so
 * the help follows whatever the table holds. PPM pixels move in row pieces of kPiecePixels, so the
 * buffer stays small for any width.
 */
#include "batch/BatchFiles.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "files/ByteSource.h"
#include "files/PictureFiles.h"
#include "files/PictureFormats.h"
#include "files/Writers.h"
#include "picture/PictureLimits.h"

namespace pindle::batch {

namespace {

// Rows of PPM files are read and written in pieces of this many pixels.
constexpr int kPiecePixels = 4096;

// pindle-batch's own format.
bool isPpmName(const std::string& path) {
    return files::hasEnding(path, files::formatRecord(files::PictureFormat::Ppm));
}

// ".jpg, .jpeg" for the endings.
std::string endingsText(const files::FormatRecord& format) {
    // The first ending gets a bare dot, and each later one a comma, a space and a dot.
    std::string text;
    for (const std::string_view ending : format.endings)
        text.append(text.empty() ? "." : ", .").append(ending);
    return text;
}

// ".jpg, .jpeg, .bmp, ... or .ppm": the endings pindle-batch writes.
std::string writableEndings() {
    std::vector<std::string> endings;
    // Only formats that have a writer place count, each with all of its endings.
    for (const files::FormatRecord& f : files::pictureFormats())
        if (f.writeIn != files::WriterPlace::None)
            for (const std::string_view ending : f.endings)
                endings.push_back(std::string(".").append(ending));
    return files::joinedList(endings, "or");
}

// The text folded into lines of at most `width` characters at its spaces.
std::string folded(const std::string& text, std::size_t width) {
    // Words are split at single spaces, and a word starts a new line only when the current line
    // already holds text, so a word longer than `width` stands alone on an over-long line. With
    // width 5 and "a bb ccc", the line grows to "a bb" (4 characters); adding "ccc" would make 8,
    // so the result is "a bb\nccc\n".
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // This skips the space; at the last word `end` is the text's size, so `at` passes it and
        // the loop ends.
        at = end + 1;
    }
    return out + line + "\n";
}

// The readers report every failure in their own words; what Qt's libraries log on the way
// (a missing runtime folder of the offscreen platform, libpng's remarks on colour profiles)
// would only come before that message, so it is dropped while a file is read.
class QuietQtMessages {
  public:
    // The previous handler is kept and put back by the destructor, so messages are dropped exactly
    // as long as the object lives; copying is deleted so the handler is restored only once.
    QuietQtMessages() : previous_(qInstallMessageHandler(drop)) {}
    ~QuietQtMessages() { qInstallMessageHandler(previous_); }
    QuietQtMessages(const QuietQtMessages&) = delete;
    QuietQtMessages& operator=(const QuietQtMessages&) = delete;

  private:
    static void drop(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler previous_;
};

Picture readPpm(const std::string& path) {
    files::InputFile file(path);
    // The header is short; the pixels are read once their size is known.
    const std::vector<std::uint8_t> head = file.bytes(0, 1024);
    std::size_t pos = 0;
    // Skips white space and '#' comments to the end of their line, then takes at most 20
    // characters that are neither space nor '#'; `pos` is left on the byte after the token.
    auto token = [&]() -> std::string {
        while (pos < head.size()) {
            if (head[pos] == '#') {
                while (pos < head.size() && head[pos] != '\n') ++pos;
            } else if (std::isspace(head[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < head.size() && !std::isspace(head[pos]) && head[pos] != '#' && t.size() < 20)
            t += static_cast<char>(head[pos++]);
        return t;
    };
    if (token() != "P6") throw files::FileError("not a binary PPM (P6) file");
    long long w = 0, h = 0, maxval = 0;
    try {
        w = std::stoll(token());
        h = std::stoll(token());
        maxval = std::stoll(token());
    } catch (const std::exception&) {
        throw files::FileError("damaged PPM header");
    }
    if (maxval != 255) throw files::FileError("only PPM files with maxval 255 are read");
    if (w < 0 || h < 0) throw files::FileError("damaged PPM header");
    if (!pictureSizeAllowed(w, h)) throw PictureTooLarge(w, h);
    // The maxval token stopped on that white-space byte, so one step puts `pos` on the first pixel
    // byte.
    ++pos;  // the single white space after maxval
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    // The whole pixel area is checked against the file's size in 64-bit arithmetic before the
    // picture is allocated.
    if (file.size() < pos + static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(h))
        throw files::FileError("truncated PPM file");
    Picture picture(static_cast<int>(w), static_cast<int>(h));
    // A piece of a row at a time, so the buffer stays small for any width.
    const int width = static_cast<int>(w);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(width, kPiecePixels)) * 3);
    for (int y = 0; y < h; ++y)
        for (int x0 = 0; x0 < width; x0 += kPiecePixels) {
            const int count = std::min(kPiecePixels, width - x0);
            const std::size_t bytes = static_cast<std::size_t>(count) * 3;
            if (file.readAt(pos + static_cast<std::uint64_t>(y) * rowBytes + x0 * std::uint64_t{3},
                            bytes, piece.data()) < bytes)
                throw files::FileError("truncated PPM file");
            picture.writeRow(y, x0, count, piece.data());
        }
    return picture;
}

void writePpm(const std::string& path, const Picture& picture) {
    files::writeFileSafely(path, [&](std::FILE* out) {
        const int w = picture.width();
        // Writes the same header shape readPpm accepts: P6, the width and height, and maxval 255.
        std::fprintf(out, "P6\n%d %d\n255\n", w, picture.height());
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(w, kPiecePixels)) * 3);
        for (int y = 0; y < picture.height(); ++y)
            for (int x0 = 0; x0 < w; x0 += kPiecePixels) {
                const int count = std::min(kPiecePixels, w - x0);
                picture.readRow(y, x0, count, piece.data());
                std::fwrite(piece.data(), 1, static_cast<std::size_t>(count) * 3, out);
            }
    });
}

}  // namespace

Picture readPictureFile(const std::string& path, files::PhotoMetadata* metadata) {
    try {
        // PPM is read before the message handler is swapped and fills no metadata, so `metadata`
        // keeps whatever the caller put there.
        if (isPpmName(path)) return readPpm(path);
        QuietQtMessages quiet;
        files::Photo photo = files::readPhotoFile(path);
        if (metadata != nullptr) *metadata = std::move(photo.metadata);
        return std::move(photo.picture);
    } catch (const std::bad_alloc&) {
        throw FileError(path + ": not enough memory for this picture");
    } catch (const std::exception& e) {
        throw FileError(path + ": " + e.what());
    }
}

void writePictureFile(const std::string& path, const Picture& picture,
                      const files::PhotoMetadata& metadata) {
    try {
        if (isPpmName(path))
            writePpm(path, picture);
        else if (const auto format = files::saveFormatForName(path))
            files::writePictureFile(path, picture, *format, metadata);
        else
            throw FileError(path + ": unsupported file type (use " + writableEndings() + ")");
    } catch (const FileError&) {
        throw;
    } catch (const files::FileError& e) {
        throw FileError(e.what());  // already names the file
    } catch (const std::exception& e) {
        // Any other failure gets the path in front.
        throw FileError(path + ": " + e.what());
    }
}

std::string formatsHelp() {
    std::vector<std::string> byContent, byName, written, keeping;
    for (const files::FormatRecord& f : files::pictureFormats()) {
        const std::string note = f.readNote;
        // Formats that have a content sniffer are listed by name; the rest are listed by title
        // with their endings, since only the ending selects them.
        if (f.sniff)
            byContent.push_back(f.name + (note.empty() ? "" : " (" + note + ")"));
        else
            byName.push_back(f.title + (" (" + endingsText(f)) + (note.empty() ? "" : "; " + note) +
                             ")");
        if (f.writeIn != files::WriterPlace::None)
            written.push_back(std::string(f.writtenAs) + " (" + endingsText(f) + ")");
        if (f.keepsMetadata) keeping.push_back(f.name);
    }
    // The verb agrees with the count: a single keeping format takes "keeps", several take "keep".
    const char* keep = keeping.size() == 1 ? " keeps" : " keep";
    return folded("IN, chosen by the file's content: " + files::joinedList(byContent, "and") +
                      "; by the name's ending: " + files::joinedList(byName, "and") +
                      ". Photos are turned upright and converted to sRGB; transparent parts "
                      "become white.",
                  79) +
           folded("OUT, by the name's ending: " + files::joinedList(written, "or") + ". " +
                      files::joinedList(keeping, "and") + keep + " a photo's EXIF and XMP.",
                  79);
}

}  // namespace pindle::batch

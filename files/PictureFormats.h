#pragma once

// The picture formats the programs know, one record each: how a file's first bytes show it,
// its names' endings, its reader and where that runs, its writer, its MIME types. Content
// sniffing, the reader a name selects, the file dialogs' entries, the save target, the
// messages that list formats and pindle-batch's help all read this table; the desktop
// entry, the manual pages, the AppStream file and pindle's help are checked against it by
// the file tests (FormatTableTest).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/Photo.h"
#include "files/Readers.h"

namespace pindle::files {

// The readers. Ppm is pindle-batch's own: the window program does not open it.
enum class PictureFormat { None, Bmp, Jpeg, Icon, Wmf, Emf, Png, Gif, Webp, Tiff, Heif, Ppm };

// The writers of both programs, numbered as the save dialog's entries, from 1.
enum class SaveFormat { Jpeg = 1, Bmp = 2, Png = 3, Webp = 4 };

// Where a format's files are decoded.
enum class ReaderPlace {
    InProcess,       // in the program: our own readers, libjpeg, libpng, giflib
    DecoderHelper,   // in the picture decoder helper, pindle-decoder (a child with limits)
    MetafileHelper,  // in the metafile helper, pindle-metafile (a child with limits)
    BatchTool,       // by pindle-batch alone
};

// Who writes a format.
enum class WriterPlace {
    None,
    Program,    // the files layer, for the window's Save and for pindle-batch
    BatchTool,  // pindle-batch alone
};

struct FormatRecord {
    PictureFormat reader = PictureFormat::None;
    // The short name in lists and messages ("JPEG", "ICO") and the title of the format's
    // entry in the open dialog ("JPEG", "Icon", "Windows metafile").
    const char* name = "";
    const char* title = "";
    // Whether the first bytes are this format; nullptr where they say nothing (metafiles,
    // PPM), so that the name's ending decides.
    bool (*sniff)(const std::uint8_t* head, std::size_t size) = nullptr;
    // Where the content says nothing, whether a name ending in one of `endings` selects the
    // reader (readerForName).
    bool nameSelects = false;
    // The endings of the names, lower case, without the dot. A save appends the first.
    std::vector<std::string_view> endings;
    ReaderPlace readIn = ReaderPlace::InProcess;
    // The reader, for the formats the window program opens; nullptr for PPM.
    Photo (*read)(ByteSource& source, const ReadLimits& limits) = nullptr;
    // What is read of a file with more than one picture, or its kind, for pindle-batch's
    // help ("first frame"); empty when nothing needs saying.
    const char* readNote = "";

    WriterPlace writeIn = WriterPlace::None;
    // Where writeIn is Program: the save dialog's entry and the writer (Writers.h), which
    // throws as writePictureFile does.
    SaveFormat saveFormat{};
    void (*write)(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata) = nullptr;
    // The entry of the open and save dialogs that the program always had ("*.jpg"), if any;
    // a format without one has "Title (*.ending)" in the save dialog.
    const char* plainFilter = nullptr;
    // How pindle-batch's help names what is written ("24-bit PNG").
    const char* writtenAs = nullptr;
    // Whether a saved file carries a photo's EXIF and XMP.
    bool keepsMetadata = false;

    std::vector<std::string_view> mimeTypes;
};

// Every format, in the order of the open dialog's entries.
const std::vector<FormatRecord>& pictureFormats();

// The record of a reader (the first, where two share one: HEIF and AVIF) and of a writer.
const FormatRecord& formatRecord(PictureFormat reader);
const FormatRecord& formatRecord(SaveFormat writer);

// The writers of the save dialog, in the order of its entries.
std::vector<const FormatRecord*> saveFormats();
// The format of the save dialog's entry `entry` (from 1); the first for any other number.
SaveFormat saveFormatOfEntry(int entry);

// Whether the window program opens the format (every format but pindle-batch's own).
bool programReads(const FormatRecord& format);

// Whether the name's extension (from the last "." after the last "/"), in any case, is one of
// the format's endings.
bool hasEnding(const std::string& name, const FormatRecord& format);

// The MIME types of the formats the window program opens, in the table's order: what the
// desktop entry lists.
std::vector<std::string> programMimeTypes();

// "A, B and C" / "A, B or C".
std::string joinedList(const std::vector<std::string>& items, const char* last);

}  // namespace pindle::files

#pragma once

// Opening and saving picture files: what the Open and Save commands call.
//
// File names are std::string holding the bytes the file system stores (UTF-8 on Linux); a
// QString becomes one with localFileName (QtPicture.h), and back with displayFileName.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/Photo.h"
#include "files/PictureFormats.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle::files {

// The reader a file's first bytes show, by the sniffs of the formats' table
// (PictureFormats.h): BMP "BM", JPEG FF D8 FF, PNG's signature, GIF87a/GIF89a, RIFF....WEBP,
// TIFF II*\0 or MM\0*, an ISO media file whose ftyp box names a HEIF or AVIF brand, ICO
// 00 00 01 00. None where the bytes say nothing (metafiles, empty or unknown files).
PictureFormat readerForContent(const std::uint8_t* head, std::size_t size);
// How many first bytes readerForContent looks at.
inline constexpr std::size_t kContentHeadBytes = 64;

// The reader a file name selects, for the formats of the table whose names select their
// reader (BMP, JPEG, ICO, WMF, EMF): an ending of three letters matches the name's last three
// characters in any case ("BMP", "JPG", "ICO", "WMF", "EMF": photo.Jpg and photo.JPG are
// JPEG, and so is a name with no dot that ends in "jpg"); a longer ending matches the name's
// end with its dot, in any case (".jpeg"). Everything else is None.
PictureFormat readerForName(const std::string& name);

// Whether the name exists in the file system (a file, a folder, ...).
bool fileExists(const std::string& name);

// Reads a picture file with the reader its content selects, or where the content says nothing
// the reader its name selects: the picture upright and in sRGB (PhotoFinish.h), with the
// EXIF, XMP and colour profile the file carried. Throws FileError with the reason
// ("The file does not exist", "This file type cannot be opened", "Damaged BMP file: ...",
// libjpeg's own texts, ...), IconError for every failure of an existing icon file,
// PictureTooLarge for a size claim beyond `limits`, std::bad_alloc when memory runs out.
Photo readPhotoFile(const std::string& name, const ReadLimits& limits = {});
// The same for a file's bytes already in memory (the clipboard's): the reader comes from the
// content alone, so formats known only by their names (the metafiles) are refused.
Photo readPhotoData(const std::vector<std::uint8_t>& bytes, const ReadLimits& limits = {});
// The same, the picture alone.
Picture readPictureFile(const std::string& name, const ReadLimits& limits = {});

// What Open shows when it cannot produce a picture.
struct OpenResult {
    bool ok = false;
    Picture picture;           // the picture read, when ok
    PhotoMetadata metadata;    // what the file carried besides the pixels, for Save
    bool iconFailure = false;  // show `message` in a box captioned kIconFailureCaption
    // "Error, no picture", the file name and the reason on lines of their own; for an icon,
    // "Input picture" + name + "Error:" + reason, joined with nothing between them.
    std::string message;
};

// readPhotoFile with every failure turned into the message of the failed Open. Never
// throws.
OpenResult openPictureFile(const std::string& name, const ReadLimits& limits = {});
// readPhotoData likewise; `name` says where the bytes came from in the message.
OpenResult openPictureData(const std::vector<std::uint8_t>& bytes, const std::string& name,
                           const ReadLimits& limits = {});

// The entries of the file dialogs as Qt filter strings, from the formats' table. Open: "All
// pictures" (every readable format's endings, lower and upper case), the plain entries the
// program always had ("*.jpg", "*.bmp"), then one per format. Save: one per SaveFormat, in
// its order: its plain entry, or "Title (*.ending)".
std::vector<std::string> openFilters();
std::vector<std::string> saveFilters();

// The writable format that a name's extension names (one of its endings in any case: ".jpg",
// ".jpeg", ".bmp", ".png", ".webp"), if any.
std::optional<SaveFormat> saveFormatForName(const std::string& name);

// The name a save writes with the chosen filter's format: if the part after the last "/"
// contains a ".", everything from its last "." on is replaced by the format's extension
// (its first ending: ".jpg", ".bmp", ".png", ".webp"), otherwise that is appended (photo ->
// photo.jpg, photo.bmp -> photo.jpg, my.holiday -> my.jpg).
std::string saveName(const std::string& chosen, SaveFormat format);

// What a save writes: a typed extension that names a writable format chooses that format
// and the name stays as typed; otherwise the filter's format with saveName.
struct SaveTarget {
    std::string name;
    SaveFormat format;
};
SaveTarget saveTarget(const std::string& chosen, SaveFormat filterFormat);

// Writes the picture to exactly `name` (see writeFileSafely: a failure leaves an existing
// file as it was), with the photo's metadata where the format carries it (JPEG, WebP).
// Throws EmptyPictureError ("Please input a picture") for a 0 x 0 picture, FileError naming
// the file and the reason.
void writePictureFile(const std::string& name, const Picture& picture, SaveFormat format,
                      const PhotoMetadata& metadata = {});

}  // namespace pindle::files

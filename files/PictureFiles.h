#pragma once

// Opening and saving picture files: what the Open and Save commands call.
//
// File names are std::string holding the bytes the file system stores (UTF-8 on Linux); a
// QString becomes one with localFileName (QtPicture.h), and back with displayFileName.

#include <string>

#include "files/FileErrors.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle::files {

enum class PictureFormat { None, Bmp, Jpeg, Icon, Wmf, Emf };

// The reader a file name selects, in two stages. First the extension (from the last "."
// after the last "/", case counts): exactly ".bmp" is BMP, exactly ".jpg" is JPEG. Any
// other name goes by its last three characters in upper case: "BMP", "JPG", "ICO", "WMF",
// "EMF" (so photo.Jpg and photo.JPG are JPEG, and so is a name with no dot that ends in
// "jpg"); a name ending in ".jpeg" in any case is JPEG too. Everything else is None.
PictureFormat readerForName(const std::string& name);

// Whether the name exists in the file system (a file, a folder, ...).
bool fileExists(const std::string& name);

// Reads a picture file with the reader its name selects. Throws FileError with the reason
// ("The file does not exist", "This file type cannot be opened", "Damaged BMP file: ...",
// libjpeg's own texts, ...), IconError for every failure of an existing icon file,
// PictureTooLarge for a size claim beyond `limits`, std::bad_alloc when memory runs out.
Picture readPictureFile(const std::string& name, const ReadLimits& limits = {});

// What Open shows when it cannot produce a picture.
struct OpenResult {
    bool ok = false;
    Picture picture;           // the picture read, when ok
    bool iconFailure = false;  // show `message` in a box captioned kIconFailureCaption
    // "Error, no picture", the file name and the reason on lines of their own; for an icon,
    // "Input picture" + name + "Error:" + reason, joined with nothing between them.
    std::string message;
};

// readPictureFile with every failure turned into the message of the failed Open. Never
// throws.
OpenResult openPictureFile(const std::string& name, const ReadLimits& limits = {});

// The filter entries of the save dialog, counted from 1 as the dialog gives them.
enum class SaveFormat { Jpeg = 1, Bmp = 2 };

// The name a save writes: if the part after the last "/" contains a ".", everything from
// its last "." on is replaced by ".jpg" or ".bmp", otherwise that is appended
// (photo -> photo.jpg, photo.bmp -> photo.jpg, my.holiday -> my.jpg).
std::string saveName(const std::string& chosen, SaveFormat format);

// Writes the picture to exactly `name` (see writeFileSafely: a failure leaves an existing
// file as it was). Throws EmptyPictureError ("Please input a picture") for a 0 x 0
// picture, FileError naming the file and the reason.
void writePictureFile(const std::string& name, const Picture& picture, SaveFormat format);

}  // namespace pindle::files

#pragma once

#include "files/PrintLayout.h"
#include "picture/Picture.h"

class QPrinter;

namespace pindle::files {

// Prints the picture on one page of `printer` (set up and chosen by the caller), placed by
// printPlacement on the printable area in printer pixels, and returns that rectangle.
// Throws EmptyPictureError ("Please input a picture") for an empty picture, before the
// print job starts, and FileError when the printer cannot start or finish the job.
PrintRect printPicture(const Picture& picture, QPrinter& printer);

}  // namespace pindle::files

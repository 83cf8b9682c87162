#pragma once

// Stored outputs of the engine's operations: each case is named by a key (operation, input
// picture, parameters), and its outcome is kept as one line of text: the picture's size and a
// 64-bit FNV-1a hash of its pixels, or the error text; and the progress steps the pass made.

#include <cstdint>
#include <map>
#include <string>

#include "picture/Picture.h"

namespace pindle::reference {

struct Outcome {
    std::string error;  // empty when the operation gave a picture
    Picture picture;
    int steps = 0;
    int wrappingSteps = 0;
};

// FNV-1a over the width and height (4 bytes each, little-endian), then the pixels row after
// row as red, green, blue.
std::uint64_t pixelHash(const Picture& picture);

// "150x120 fnv 0123456789abcdef steps 300 wrapping 0", or "error \"TEXT\" steps ...".
std::string outcomeText(const Outcome& outcome);

// KEY = OUTCOME lines; '#' starts a comment line.
std::map<std::string, std::string> readTable(const std::string& fileName);
void writeTable(const std::string& fileName, const std::map<std::string, std::string>& table);

// Writes the picture as a binary PPM named after the key into `folder` (made if missing);
// returns the file's name.
std::string writeActualPicture(const std::string& folder, const std::string& key,
                               const Picture& picture);

}  // namespace pindle::reference

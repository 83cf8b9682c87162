#pragma once

// Running a reader in a helper process (pindle-metafile, pindle-decoder): a child with its
// own limits on memory and time that gets the file's bytes and answers with the pixels (and
// for the picture decoder, the photo's metadata) or a reason (MetafileProtocol.h). A crash, a
// limit or a hang there is a refusal of the file here.

#include <cstdint>
#include <string>
#include <vector>

#include "files/Animation.h"
#include "files/Photo.h"
#include "files/Readers.h"

namespace pindle::files {

struct HelperCall {
    std::string path;           // the helper program
    std::string what;           // "metafile reader": the messages say "the metafile reader ..."
    std::uint8_t kind = 0;      // what the helper is asked to read
    bool withMetadata = false;  // the answer carries the grey flag and the metadata blocks
};

struct HelperAnswer {
    Picture picture;
    bool grey = false;
    PhotoMetadata metadata;
};

// One helper process per read. Throws as the readers do; a helper that dies, hangs or runs
// out of memory gives a FileError: "the <what> stopped (signal 11)", "the <what> ran out of
// time", "the <what> ran out of memory".
HelperAnswer runHelper(const HelperCall& call, const std::vector<std::uint8_t>& data,
                       const ReadLimits& limits);

// The same for a helper that answers with the frames of an animation (a picture and its
// duration in milliseconds, one after the other, then kEndOfFrames and the loop count); the
// frames' pixels together are at most `maxTotalPixels`, or the file is refused.
Animation runAnimationHelper(const HelperCall& call, const std::vector<std::uint8_t>& data,
                             const ReadLimits& limits, std::int64_t maxTotalPixels);

// Where helper `name` is: beside the running program, in `fromBindir` relative to it (the
// installed layout), or at `inBuildTree`. Empty when there is none.
std::string helperPath(const std::string& name, const std::string& fromBindir,
                       const std::string& inBuildTree);

}  // namespace pindle::files

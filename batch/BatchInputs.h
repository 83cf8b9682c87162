// The inputs of `pindle-batch --to OUTDIR INPUT...`: files and folders walked into a list of
// pictures, animations and videos, each with the name of its output under OUTDIR.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/PictureFormats.h"

namespace pindle::batch {

enum class InputKind {
    Picture,    // one picture
    Animation,  // a GIF or a WebP, which may hold many frames with their times
    Video,      // a video file (MP4, MOV, MKV, WebM), by its name's ending
};

struct BatchItem {
    std::string input;
    std::string output;
    InputKind kind = InputKind::Picture;
};

struct InputList {
    std::vector<BatchItem> items;
    // Files met in folders or given by name that are not pictures: skipped, with a note.
    std::vector<std::string> notPictures;
    // Inputs that cannot be used, with the reason ("photos/a.heic: the same output as ...").
    std::vector<std::string> refused;
};

// The output format asked for with --format: "jpeg", "png", "webp" or "bmp"; nullopt for
// another name.
std::optional<files::SaveFormat> outputFormatNamed(const std::string& name);

// Where an input goes under OUTDIR: a relative path without ".." keeps its folders
// (photos/2024/a.jpg goes to OUTDIR/photos/2024/a.jpg), any other path keeps its last part.
// The same input gives the same output on every machine, so a run split over many machines
// writes the same files as one run.
std::filesystem::path outputPlace(const std::string& input);

// The name of the output of a picture or animation file `name`: the same name when its
// ending names a format that is written (JPEG, PNG, WebP, BMP, PPM; GIF and WebP for
// animations) and no other format is asked for, else the name with the format's ending
// (JPEG unless `format` says otherwise). Videos keep their name.
std::string outputName(const std::string& name, InputKind kind,
                       std::optional<files::SaveFormat> format);

// Walks the inputs in the order given, the files of each folder sorted by name, sub-folders
// included; names beginning with a dot and the folder OUTDIR itself are left out. Decides
// each file's kind by its first bytes (and a video by its name's ending).
InputList collectInputs(const std::vector<std::string>& inputs, const std::string& outDir,
                        std::optional<files::SaveFormat> format);

// Whether an output was already written by an earlier run: it exists and is newer than its
// input and than the recipe (`recipe` empty: no recipe). Outputs are written under a
// temporary name and renamed when whole, so an output that exists is complete.
bool outputComplete(const BatchItem& item, const std::string& recipe);

}  // namespace pindle::batch

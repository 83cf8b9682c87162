// `pindle-batch --to OUTDIR [-j N] [--format F] [--recipe R] INPUT... [OP...]`: many inputs,
// N at a time, with progress, a summary and resumption.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchInputs.h"
#include "batch/PictureJob.h"
#include "files/PictureFormats.h"

namespace pindle::batch {

struct BatchRunOptions {
    std::string outDir;
    int jobs = 1;  // pictures at once, and the cores used in all
    std::optional<files::SaveFormat> format;
    std::string recipePath;  // for the resumption's dates; the recipe itself is in `edits`
    Edits edits;
    std::vector<std::string> inputs;
    // Draw a progress bar (standard error is a terminal) rather than plain lines.
    bool terminal = false;
};

// The items of a run and what became of them.
struct BatchSummary {
    int done = 0;
    int upToDate = 0;  // skipped: complete outputs of an earlier run
    int notPictures = 0;
    std::vector<std::string> failures;  // "input: reason"
    std::vector<std::string> notes;     // "input: no face found"
    std::string stopped;                // why the run stopped early, if it did
    int exitStatus() const { return failures.empty() && stopped.empty() ? 0 : 2; }
};

// How one item is made; the runner gives it a PictureJob of its thread. Throws with the
// reason on failure. The picture, animation and video kinds each have their own.
using ItemWriter = std::function<void(const BatchItem& item, PictureJob& job,
                                      const std::function<void(const std::string&)>& note)>;

// Runs the batch, printing progress, failures and the summary on standard error; returns the
// summary. Reading, editing and writing run on `jobs` threads, the effects' passes of each on
// the cores left to it, so that no more than `jobs` cores work at once.
BatchSummary runBatch(const BatchRunOptions& options);

// Writes a picture input's output: read, edit, write under a temporary name, rename.
void writePictureItem(const BatchItem& item, PictureJob& job);

// Whether a failure to write says that no output can be written at all (a full disk, a
// file system that became read-only, a quota), by its reason and the state of OUTDIR's file
// system: the run stops then.
bool stopsTheRun(const std::string& reason, const std::string& outDir);

}  // namespace pindle::batch

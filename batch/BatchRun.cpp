#include "batch/BatchRun.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "batch/BatchFiles.h"
#include "batch/MediaItems.h"
#include "batch/ProgressReport.h"
#include "faces/Detector.h"
#include "files/ByteSource.h"
#include "picture/WorkerPool.h"
#include "session/Recipe.h"

namespace fs = std::filesystem;

namespace pindle::batch {

namespace {

// Set by the first Ctrl-C or SIGTERM: no new item starts, the items under way finish (their
// outputs are renamed into place whole or not at all) and the summary is printed. A second
// signal ends the program at once; a half-written output is then only a temporary file.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int signal) {
    interrupted.store(true);
    std::signal(signal, SIG_DFL);
}

// Ctrl-C and SIGTERM go to onInterrupt while the run lasts, from before OUTDIR's probe file is
// made (killed between its making and its removal, the program would leave it behind).
class InterruptHandlers {
  public:
    InterruptHandlers()
        : previousInt_(std::signal(SIGINT, onInterrupt)),
          previousTerm_(std::signal(SIGTERM, onInterrupt)) {}
    ~InterruptHandlers() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

  private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

// A file can be made in the folder: tried with a temporary file, removed at once.
std::string writableFolderProblem(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return error.message();
    if (!fs::is_directory(folder, error)) return "not a folder";
    std::string probe = (fs::path(folder) / ".pindle-batch-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return files::systemErrorText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// The pass threads each picture thread has: the cores that the picture threads leave.
int passThreadsFor(int jobs, int pictureThreads) {
    return std::max(1, jobs / std::max(1, pictureThreads));
}

}  // namespace

bool stopsTheRun(const std::string& reason, const std::string& outDir) {
    for (const int error : {ENOSPC, EDQUOT, EROFS})
        if (reason.find(files::systemErrorText(error)) != std::string::npos) return true;
    // libjpeg says it in its own words; and whatever a writer said, a write that failed on a
    // file system with no room left or mounted read-only stops the run.
    if (reason.find("out of disk space") != std::string::npos) return true;
    struct statvfs disk {};
    return reason.rfind("Cannot write ", 0) == 0 && ::statvfs(outDir.c_str(), &disk) == 0 &&
           (disk.f_bavail == 0 || (disk.f_flag & ST_RDONLY) != 0);
}

void writePictureItem(const BatchItem& item, PictureJob& job) {
    files::PhotoMetadata metadata;
    Picture picture = readPictureFile(item.input, &metadata);
    picture = job.run(std::move(picture));
    writePictureFile(item.output, picture, metadata);
}

BatchSummary runBatch(const BatchRunOptions& options) {
    BatchSummary summary;
    auto say = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    const InterruptHandlers handlers;

    if (const std::string problem = writableFolderProblem(options.outDir); !problem.empty()) {
        summary.stopped = "cannot write in " + options.outDir + ": " + problem;
        say("pindle-batch: " + summary.stopped);
        return summary;
    }
    InputList list = collectInputs(options.inputs, options.outDir, options.format);
    for (const std::string& file : list.notPictures)
        say("pindle-batch: " + file + ": not a picture, skipped");
    summary.notPictures = static_cast<int>(list.notPictures.size());
    for (const std::string& reason : list.refused) {
        say("pindle-batch: " + reason);
        summary.failures.push_back(reason);
    }
    std::vector<BatchItem> todo;
    for (BatchItem& item : list.items) {
        if (outputComplete(item, options.recipePath))
            ++summary.upToDate;
        else
            todo.push_back(std::move(item));
    }

    ProgressReport progress(stderr, static_cast<long long>(todo.size()), "pictures",
                            options.terminal && !todo.empty());
    const int threads =
        static_cast<int>(std::min<std::size_t>(std::max(1, options.jobs), todo.size()));
    const int passThreads = passThreadsFor(options.jobs, threads);
    limitLibraryThreads(passThreads);

    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t next = 0;
    std::size_t finishedItems = 0;
    int running = threads;
    bool stop = false;

    auto worker = [&] {
        WorkerPool pool(passThreads);
        ScopedPool usePool(pool);
        std::vector<std::string> notes;
        PictureJob job(options.edits, [&](const std::string& text) { notes.push_back(text); });
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop || interrupted.load() || next == todo.size()) break;
                index = next++;
            }
            const BatchItem& item = todo[index];
            std::string failure;
            bool stopAll = false;
            notes.clear();
            try {
                fs::create_directories(fs::path(item.output).parent_path());
                writerFor(item.kind)(item, job,
                                     [&](const std::string& text) { notes.push_back(text); });
            } catch (const faces::ModelError& e) {
                failure = e.what();
                stopAll = true;  // every other face would fail the same way
            } catch (const RecipeError& e) {
                failure = e.what();
            } catch (const std::bad_alloc&) {
                failure = item.input + ": not enough memory";
            } catch (const std::exception& e) {
                failure = e.what();
                stopAll = stopsTheRun(failure, options.outDir);
            }
            // An effect's own message does not name the file.
            if (!failure.empty() && failure.find(item.input) == std::string::npos &&
                failure.find(item.output) == std::string::npos)
                failure = item.input + ": " + failure;
            std::lock_guard<std::mutex> lock(mutex);
            // The frames of an animation or a video say the same thing many times.
            std::sort(notes.begin(), notes.end());
            notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
            for (const std::string& text : notes) {
                summary.notes.push_back(item.input + ": " + text);
                progress.message("pindle-batch: " + item.input + ": " + text);
            }
            if (failure.empty()) {
                ++summary.done;
            } else if (stopAll) {
                if (summary.stopped.empty()) summary.stopped = failure;
                stop = true;
            } else {
                summary.failures.push_back(failure);
                progress.message("pindle-batch: " + failure);
            }
            ++finishedItems;
            progress.finished(item.input);
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) allDone.notify_all();
    };

    progress.redraw();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
    {
        // The bar's rate and time left move on while a long item runs.
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0)
            if (!allDone.wait_for(lock, std::chrono::milliseconds(500),
                                  [&] { return running == 0; })) {
                lock.unlock();
                progress.redraw();
                lock.lock();
            }
    }
    for (std::thread& t : pool) t.join();
    progress.close();
    if (summary.stopped.empty() && interrupted.load() && finishedItems < todo.size())
        summary.stopped = "interrupted";

    // The summary: counts on one line, then each failure and each note.
    std::string line = "pindle-batch: " + std::to_string(summary.done) + " done";
    if (summary.upToDate > 0)
        line += ", " + std::to_string(summary.upToDate) + " already done (skipped)";
    if (summary.notPictures > 0)
        line += ", " + std::to_string(summary.notPictures) + " not pictures (skipped)";
    line += ", " + std::to_string(summary.failures.size()) + " failed";
    say(line);
    for (const std::string& failure : summary.failures) say("  failed: " + failure);
    for (const std::string& note : summary.notes) say("  note: " + note);
    if (!summary.stopped.empty()) {
        const std::size_t left = todo.size() - finishedItems;
        say("pindle-batch: stopped (" + summary.stopped + "); " + std::to_string(left) +
            " not done, a second run does them");
    }
    return summary;
}

}  // namespace pindle::batch

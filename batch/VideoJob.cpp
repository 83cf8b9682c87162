/*
 * Sends a video through video::editVideo with the run's edits applied to every frame, and decides
 * by name and content whether a path is a video. Edits that use faces go through one
 * FollowingEditor so frames arrive in order. Otherwise the overload taking a PictureJob wraps that
 * shared job in one JobEditor, while the overload taking Edits gives editVideo a factory that
 * builds an OwnJobEditor per frame thread. runVideo turns video and memory errors into FileError
 * prefixed with the input path. isVideoInput accepts only the listed endings, then sends a file
 * whose content is a known picture format to the picture path instead.
 */
#include "batch/VideoJob.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "batch/BatchFiles.h"
#include "batch/FaceFollowing.h"
#include "files/ByteSource.h"
#include "files/PictureFiles.h"
#include "video/VideoEdit.h"
#include "video/VideoWriter.h"

namespace pindle::batch {

namespace {

// Each frame through the run's edits, found faces and all, frame by frame.
class JobEditor : public video::FrameEditor {
  public:
    explicit JobEditor(PictureJob& job) : job_(job) {}
    // The frame number and time are unused; each frame goes through job_.run in the order
    // editVideo passes it.
    Picture edit(Picture frame, std::int64_t, double) override {
        return job_.run(std::move(frame));
    }

  private:
    PictureJob& job_;
};

// The same with a job of its own, for one of many frame threads.
class OwnJobEditor : public video::FrameEditor {
  public:
    // Each instance builds a PictureJob of its own from the edits, so editors on different threads
    // share only `note`.
    OwnJobEditor(const Edits& edits, const std::function<void(const std::string&)>& note)
        : job_(edits, note) {}
    Picture edit(Picture frame, std::int64_t, double) override {
        return job_.run(std::move(frame));
    }

  private:
    PictureJob job_;
};

// Wraps a video run so that its failures name the input, e.g. "clip.mp4: " followed by the video
// error's text.
void runVideo(const std::string& in, const std::function<void()>& run) {
    try {
        run();
    } catch (const video::VideoError& e) {
        throw FileError(in + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw FileError(in + ": not enough memory for this video");
    }
}

// Returns the lowercase text after the last dot, or an empty string when there is no dot or the
// last dot lies in a folder name. "A.MP4" gives "mp4", "dir.v/clip" gives "", and "x.tar.gz" gives
// "gz".
std::string lowerEnding(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ending = path.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

}  // namespace

bool isVideoInput(const std::string& path) {
    static const std::array<std::string_view, 6> kEndings = {"mp4", "m4v",  "mov",
                                                             "mkv", "webm", "avi"};
    const std::string ending = lowerEnding(path);
    if (std::find(kEndings.begin(), kEndings.end(), ending) == kEndings.end()) return false;
    // The first bytes are read, up to kContentHeadBytes; if readerForContent recognises a picture
    // format, the file is read as a picture despite its ending.
    try {
        files::InputFile file(path);
        std::array<std::uint8_t, files::kContentHeadBytes> head{};
        const std::size_t got = file.readAt(0, head.size(), head.data());
        return files::readerForContent(head.data(), got) == files::PictureFormat::None;
    } catch (const std::exception&) {
        // An unreadable file still counts as video, so the video reader reports the error.
        return true;  // the reader says what is wrong with it
    }
}

bool isVideoOutput(const std::string& path) {
    return video::writableVideoName(path);
}

void editVideoFile(const std::string& in, const std::string& out, PictureJob& job, int threads,
                   const std::function<void(std::int64_t, std::int64_t)>& onFrame) {
    video::VideoEditOptions options;
    // At least one encoder thread, even for 0 or a negative count.
    options.encoderThreads = std::max(1, threads);
    if (job.edits().usesFaces()) {
        // The faces followed from frame to frame, as the live mirror does.
        runVideo(in, [&] {
            FollowingEditor editor(job.edits(), [&](const std::string& text) { job.note(text); });
            video::editVideo(in, out, editor, options, onFrame);
        });
        return;
    }
    // No frameThreads is set here, so frames go through the one shared job.
    JobEditor editor(job);
    runVideo(in, [&] { video::editVideo(in, out, editor, options, onFrame); });
}

void editVideoFile(const std::string& in, const std::string& out, const Edits& edits,
                   const std::function<void(const std::string&)>& note, int threads,
                   const std::function<void(std::int64_t, std::int64_t)>& onFrame) {
    video::VideoEditOptions options;
    options.encoderThreads = std::max(1, threads);
    if (edits.usesFaces()) {
        // The faces followed need the frames in their order, on one editor; the passes and
        // the encoder still use every core.
        runVideo(in, [&] {
            FollowingEditor editor(edits, note);
            video::editVideo(in, out, editor, options, onFrame);
        });
        return;
    }
    // Parallel frames apply only without faces; the factory makes one OwnJobEditor for each frame
    // thread.
    options.frameThreads = std::max(1, threads);
    runVideo(in, [&] {
        video::editVideo(
            in, out, [&] { return std::make_unique<OwnJobEditor>(edits, note); }, options, onFrame);
    });
}

}  // namespace pindle::batch

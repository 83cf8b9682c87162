/*
 * Tells animated pictures from still ones by their first bytes and rewrites an animation frame by
 * frame through a PictureJob. editAnimationFile reads the whole animation into memory and runs
 * each frame through the job, or through a FollowingEditor when the edits use faces so that faces
 * are tracked from frame to frame. It hands every edited frame to one AnimationWriter and stores
 * the finished bytes with writeFileSafely. Reader and writer failures become batch FileError
 * messages that name the input or the output.
 */
#include "batch/AnimationJob.h"

#include <array>
#include <cstring>

#include "batch/BatchFiles.h"
#include "batch/FaceFollowing.h"
#include "files/AnimationReader.h"
#include "files/AnimationWriter.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/PictureFormats.h"
#include "files/Writers.h"

namespace pindle::batch {

bool isAnimationFile(const std::string& path) {
    try {
        files::InputFile file(path);
        // Zero-filled, so the bytes past the end of a short file read as zero; `got` tells the
        // sniffers how many bytes are real.
        std::array<std::uint8_t, 32> head{};
        const std::size_t got = file.readAt(0, head.size(), head.data());
        if (files::formatRecord(files::PictureFormat::Gif).sniff(head.data(), got)) return true;
        // A WebP with the animation flag of its extended header.
        return files::formatRecord(files::PictureFormat::Webp).sniff(head.data(), got) &&
               got >= 21 && std::memcmp(head.data() + 12, "VP8X", 4) == 0 && (head[20] & 0x02) != 0;
    } catch (const std::exception&) {
        // A missing or unreadable file counts as not animated here.
        return false;
    }
}

void editAnimationFile(const std::string& in, const std::string& out, PictureJob& job,
                       const std::function<void(int, int)>& onFrame) {
    files::Animation animation;
    try {
        animation = files::readAnimationFile(in);
    } catch (const std::bad_alloc&) {
        // Running out of memory gets its own message; every other reader error is prefixed with
        // the input's name.
        throw FileError(in + ": not enough memory for this animation");
    } catch (const std::exception& e) {
        throw FileError(in + ": " + e.what());
    }
    files::AnimationFormat format{};
    // The output's name decides the container, and any other ending is refused before a single
    // frame is edited.
    if (!files::animationFormatForName(out, format))
        throw FileError(out + ": animations are written as .webp or .gif");
    const int total = static_cast<int>(animation.frames.size());
    // A one-frame GIF output is still written through the animation writer.
    if (total == 1 && format == files::AnimationFormat::Webp) {
        // One frame is a still picture, written as pindle-batch writes every still WebP.
        writePictureFile(out, job.run(std::move(animation.frames.front().picture)));
        if (onFrame) onFrame(1, 1);
        return;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // Lossless, as pindle-batch writes still WebP files: a GIF's colours come back exactly.
        files::AnimationOptions options;
        options.loopCount = animation.loopCount;
        options.lossless = true;
        std::unique_ptr<files::AnimationWriter> writer;
        // Faces are followed from frame to frame, as in videos.
        std::unique_ptr<FollowingEditor> following;
        if (job.edits().usesFaces())
            following = std::make_unique<FollowingEditor>(
                job.edits(), [&](const std::string& text) { job.note(text); });
        long long elapsedMs = 0;
        for (int i = 0; i < total; ++i) {
            files::AnimationFrame& frame = animation.frames[static_cast<std::size_t>(i)];
            // This is the frame's start time, taken before its own duration is added: durations of
            // 100 and 40 ms put frame 0 at 0.0 s and frame 1 at 0.1 s.
            const double seconds = elapsedMs / 1000.0;
            elapsedMs += frame.durationMs;
            const Picture edited = following ? following->edit(std::move(frame.picture), i, seconds)
                                             : job.run(std::move(frame.picture));
            frame.picture = Picture();  // each frame's pixels go once it is encoded
            // The writer is made from the first edited frame, so the animation takes the size the
            // edits give rather than the input's size.
            if (!writer)
                writer = std::make_unique<files::AnimationWriter>(format, edited.width(),
                                                                  edited.height(), options);
            writer->add(edited, frame.durationMs);
            if (onFrame) onFrame(i + 1, total);
        }
        bytes = writer->finish();
    } catch (const files::FileError& e) {
        throw FileError(out + ": " + e.what());
    }
    try {
        files::writeFileSafely(out, [&](std::FILE* file) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
                throw files::FileError("the file cannot be written");
        });
    } catch (const files::FileError& e) {
        throw FileError(e.what());  // names the file
    }
}

}  // namespace pindle::batch

/*
 * Chooses how an input of each kind is written and caps the threads of OpenCV's pool. Animations
 * and videos are handed to their own editors with the thread's PictureJob, and pictures go to
 * writePictureItem. None of the writers uses the note callback.
 */
#include "batch/MediaItems.h"

#include <opencv2/core/utility.hpp>

#include <stdexcept>

#include "batch/AnimationJob.h"
#include "batch/VideoJob.h"

namespace pindle::batch {

ItemWriter writerFor(InputKind kind) {
    switch (kind) {
        case InputKind::Picture:
            break;
        case InputKind::Animation:
            return [](const BatchItem& item, PictureJob& job, const auto&) {
                editAnimationFile(item.input, item.output, job);
            };
        case InputKind::Video:
            return [](const BatchItem& item, PictureJob& job, const auto&) {
                // The run's other pictures hold the other cores: one for the encoder.
                editVideoFile(item.input, item.output, job, 1);
            };
    }
    // Pictures reach this line through the break, as would any kind the switch does not name.
    return [](const BatchItem& item, PictureJob& job, const auto&) { writePictureItem(item, job); };
}

void limitLibraryThreads(int threads) {
    cv::setNumThreads(threads);
}

}  // namespace pindle::batch

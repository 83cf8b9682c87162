// The live mirror: one 1280 x 720 frame through everything the mirror does to it (the sink's
// video frame turned into a picture and mirrored, the face followed, the caricature preset and
// a bulge placed on the face applied, the picture handed to the view as an image). The frames
// are decoded beforehand: the corpus portrait moving across the frame and back. Each frame is
// timed on its own; the counters give the median and the 95th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchPictures.h"
#include "batch/BatchFiles.h"
#include "faces/FacePresets.h"
#include "mirror/FrameConversion.h"
#include "mirror/MirrorPipeline.h"

namespace pindle::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

// Qt's video-frame conversion wants an application object.
void ensureApplication() {
    static std::unique_ptr<QGuiApplication> app;
    if (QCoreApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pindle-bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
}

fs::path portraitFile() {
    const char* dir = std::getenv("PINDLE_CORPUS");
    return (dir != nullptr ? fs::path(dir) : fs::path(PINDLE_CORPUS_DEFAULT)) / "faces" /
           "astronaut.png";
}

// A decoded frame as NV12 bytes (the decoders' usual output), BT.601 limited range: the luma
// plane, then the interleaved chroma plane.
struct Nv12 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

// The frame as the sink hands it over: a new QVideoFrame each time (Qt keeps the image it
// made of a frame, so a frame used twice would not be converted again).
QVideoFrame videoFrame(const Nv12& data) {
    const int w = data.width, h = data.height;
    QVideoFrame frame(QVideoFrameFormat(QSize(w, h), QVideoFrameFormat::Format_NV12));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < h; ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), &data.bytes[std::size_t(y) * w], w);
    for (int y = 0; y < h / 2; ++y)
        std::memcpy(frame.bits(1) + y * frame.bytesPerLine(1),
                    &data.bytes[std::size_t(w) * h + std::size_t(y) * w], w);
    frame.unmap();
    return frame;
}

Nv12 nv12(const Picture& picture) {
    const int w = picture.width(), h = picture.height();
    Nv12 out{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3 / 2)};
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * 3 * 2);
    for (int y = 0; y < h; y += 2) {
        picture.readRow(y, 0, w, rows.data());
        picture.readRow(std::min(y + 1, h - 1), 0, w, rows.data() + w * 3);
        for (int dy = 0; dy < 2 && y + dy < h; ++dy) {
            std::uint8_t* luma = &out.bytes[std::size_t(y + dy) * w];
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rows[(dy * w + x) * 3];
                luma[x] = static_cast<std::uint8_t>(
                    std::lround(16 + 0.257 * p[0] + 0.504 * p[1] + 0.098 * p[2]));
            }
        }
        std::uint8_t* chroma = &out.bytes[std::size_t(w) * h + std::size_t(y / 2) * w];
        for (int x = 0; x < w; x += 2) {
            const std::uint8_t* p = &rows[x * 3];
            chroma[x] = static_cast<std::uint8_t>(
                std::lround(128 - 0.148 * p[0] - 0.291 * p[1] + 0.439 * p[2]));
            chroma[x + 1] = static_cast<std::uint8_t>(
                std::lround(128 + 0.439 * p[0] - 0.368 * p[1] - 0.071 * p[2]));
        }
    }
    return out;
}

// The portrait scaled twice (eyes 84 pixels apart, a face at arm's length from a webcam) on
// noise, moved 6 pixels a frame across the frame.
std::vector<Nv12> decodedFrames(int count) {
    const Picture portrait = fs::is_regular_file(portraitFile())
                                 ? batch::readPictureFile(portraitFile().string())
                                 : Picture();
    const Picture background = noisePicture(kWidth, kHeight);
    std::vector<Nv12> frames;
    const double scale = 2.0;
    for (int i = 0; i < count; ++i) {
        Picture frame = background;
        const int left = 200 + 6 * i, top = -60;
        for (int y = 0; y < kHeight && !portrait.isEmpty(); ++y)
            for (int x = 0; x < static_cast<int>(512 * scale); ++x) {
                const int fx = left + x;
                if (fx < 0 || fx >= kWidth) continue;
                const int sy = static_cast<int>((y - top) / scale);
                if (sy < 0 || sy >= portrait.height()) continue;
                frame.setPixel(fx, y, portrait.pixel(static_cast<int>(x / scale), sy));
            }
        frames.push_back(nv12(frame));
    }
    return frames;
}

void BM_MirrorFrame(benchmark::State& state) {
    ensureApplication();
    static const std::vector<Nv12> frames = decodedFrames(60);
    mirror::MirrorPipeline pipeline{fs::path(PINDLE_MODELS_DIR)};
    pipeline.settings().sliders = faces::facePresets().back().sliders;  // the caricature
    double seconds = 0;
    std::size_t next = 0;
    int direction = 1;
    QVideoFrame sinkFrame = videoFrame(frames[next]);
    auto oneFrame = [&] {
        Picture picture = mirror::pictureFromVideoFrame(sinkFrame, true);
        pipeline.process(std::move(picture), seconds);
        QImage shown = mirror::imageFromPicture(pipeline.shown());
        benchmark::DoNotOptimize(shown.constBits());
        seconds += 1.0 / 30;
        // Back and forth along the path, so the face never jumps.
        if (next + direction >= frames.size() || (direction < 0 && next == 0))
            direction = -direction;
        next += direction;
    };
    auto nextFrame = [&] { sinkFrame = videoFrame(frames[next]); };
    // The first frames: the networks read, the face found, a bulge placed on its nose.
    for (int i = 0; i < 3; ++i) {
        oneFrame();
        nextFrame();
    }
    if (!pipeline.faces().empty()) {
        const faces::Point nose = pipeline.faces().front().face.point(faces::kNose);
        pipeline.place("bulge", static_cast<int>(nose.x), static_cast<int>(nose.y), 60, 30);
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        oneFrame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        nextFrame();
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double share) {
        return times.empty() ? 0.0
                             : times[std::min(times.size() - 1,
                                              static_cast<std::size_t>(share * times.size()))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["faces"] = static_cast<double>(pipeline.faces().size());
    state.counters["edits"] = static_cast<double>(pipeline.edits().size());
}
BENCHMARK(BM_MirrorFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindle::bench

namespace pindle::bench {
namespace {

// The parts of a frame, to see where its time goes: the sink's frame into a mirrored picture,
// the picture into the view's image, and the face followed.
void BM_MirrorPartConversion(benchmark::State& state) {
    ensureApplication();
    static const std::vector<Nv12> frames = decodedFrames(2);
    for (auto _ : state) {
        state.PauseTiming();
        const QVideoFrame frame = videoFrame(frames[0]);
        state.ResumeTiming();
        Picture picture = mirror::pictureFromVideoFrame(frame, true);
        QImage shown = mirror::imageFromPicture(picture);
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_MirrorPartConversion)->Unit(benchmark::kMillisecond);

void BM_MirrorPartSinkFrameToImage(benchmark::State& state) {
    ensureApplication();
    static const std::vector<Nv12> frames = decodedFrames(2);
    for (auto _ : state) {
        state.PauseTiming();
        const QVideoFrame frame = videoFrame(frames[0]);
        state.ResumeTiming();
        QImage image = frame.toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MirrorPartSinkFrameToImage)->Unit(benchmark::kMillisecond);

void BM_MirrorPartFollow(benchmark::State& state) {
    ensureApplication();
    static const std::vector<Nv12> frames = decodedFrames(2);
    const Picture picture = mirror::pictureFromVideoFrame(videoFrame(frames[0]), true);
    faces::FaceTracker tracker{fs::path(PINDLE_MODELS_DIR)};
    double seconds = 0;
    tracker.update(picture, seconds);
    for (auto _ : state) {
        seconds += 1.0 / 30;
        benchmark::DoNotOptimize(tracker.update(picture, seconds).size());
    }
}
BENCHMARK(BM_MirrorPartFollow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindle::bench

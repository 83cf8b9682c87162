// pindle-batch over many files and a video, as a user runs it (the program itself, started
// once per run): a folder of 40 photos of 12 MP with a bulge and the face caricature at -j 1
// and -j 2, the same run again with every output complete, and a 1280 x 720 video with the
// face caricature beside the same decoding and encoding with nothing done to the frames.
// Wall-clock times; each run is one iteration. The photos and the clip are made once, in a
// temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchPictures.h"
#include "batch/BatchFiles.h"

namespace pindle::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 40;
constexpr const char* kPhotoEdits = "bulge:2000,1500,800,200 face:preset=caricature";

fs::path portraitFile() {
    const char* dir = std::getenv("PINDLE_CORPUS");
    return (dir != nullptr ? fs::path(dir) : fs::path(PINDLE_CORPUS_DEFAULT)) / "faces" /
           "astronaut.png";
}

const fs::path& workFolder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("pindle-batch-bench-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    // Registered once the folder is made, so that it runs before the folder's name is gone.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code error;
            fs::remove_all(workFolder(), error);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

// 40 JPEG photos of 4000 x 3000 pixels: noise with the corpus portrait, twice its size, in
// the middle.
const fs::path& photoFolder() {
    static const fs::path folder = [] {
        const fs::path photos = workFolder() / "photos";
        fs::create_directories(photos);
        Picture photo = noisePicture(4000, 3000);
        if (fs::is_regular_file(portraitFile())) {
            const Picture portrait = batch::readPictureFile(portraitFile().string());
            for (int y = 0; y < portrait.height() * 2; ++y)
                for (int x = 0; x < portrait.width() * 2; ++x)
                    photo.setPixel(1500 + x, 800 + y, portrait.pixel(x / 2, y / 2));
        }
        const fs::path first = photos / "photo00.jpg";
        batch::writePictureFile(first.string(), photo);
        for (int i = 1; i < kPhotos; ++i) {
            const std::string name =
                std::string("photo") + (i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
            fs::copy_file(first, photos / name, fs::copy_options::overwrite_existing);
        }
        return photos;
    }();
    return folder;
}

// A 1280 x 720 clip of 90 frames at 30 frames a second (H.264, AAC) of the portrait moving
// across the frame, made with the ffmpeg program.
const fs::path& clipFile() {
    static const fs::path clip = [] {
        const fs::path file = workFolder() / "clip.mp4";
        const std::string command =
            "ffmpeg -nostdin -v error -y -loop 1 -i " + portraitFile().string() +
            " -f lavfi -i sine=frequency=440:duration=3 -filter_complex "
            "\"[0:v]scale=1600:1600,crop=1280:720:x='100+60*t':y=100,format=yuv420p[v]\" "
            "-map [v] -map 1:a -r 30 -t 3 -c:v libx264 -preset veryfast -c:a aac -shortest " +
            file.string();
        if (std::system(command.c_str()) != 0) return fs::path();
        return file;
    }();
    return clip;
}

int runBatch(const std::string& args) {
    const std::string command = std::string(PINDLE_BATCH) + " " + args + " 2>/dev/null";
    return std::system(command.c_str());
}

// The whole folder at -j N; a fresh OUTDIR each time.
void BM_FolderRun(benchmark::State& state) {
    const fs::path photos = photoFolder();
    const fs::path out = workFolder() / "out";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (runBatch("--to " + out.string() + " -j " + std::to_string(state.range(0)) + " " +
                     photos.string() + " " + kPhotoEdits) != 0)
            state.SkipWithError("pindle-batch failed");
    }
    state.counters["photos/s"] = benchmark::Counter(
        kPhotos * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FolderRun)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The same run a second time: every output is complete and skipped.
void BM_FolderRunResumedAllDone(benchmark::State& state) {
    const fs::path photos = photoFolder();
    const fs::path out = workFolder() / "done";
    if (!fs::exists(out))
        runBatch("--to " + out.string() + " -j 2 " + photos.string() + " " + kPhotoEdits);
    for (auto _ : state)
        if (runBatch("--to " + out.string() + " -j 2 " + photos.string() + " " + kPhotoEdits) != 0)
            state.SkipWithError("pindle-batch failed");
}
BENCHMARK(BM_FolderRunResumedAllDone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The clip with the face caricature (Arg 1) and with nothing done to the frames (Arg 0, no
// operation: the same decoding, conversion and encoding).
void BM_Video720p(benchmark::State& state) {
    const fs::path clip = clipFile();
    if (clip.empty()) {
        state.SkipWithError("the ffmpeg program is needed to make the clip");
        return;
    }
    const fs::path out = workFolder() / "clip-out.mp4";
    const std::string edits = state.range(0) != 0 ? "face:preset=caricature" : "";
    for (auto _ : state)
        if (runBatch(clip.string() + " " + out.string() + " " + edits) != 0)
            state.SkipWithError("pindle-batch failed");
    state.counters["frames/s"] = benchmark::Counter(90.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Video720p)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace pindle::bench

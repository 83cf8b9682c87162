// Faces: finding them on a 24-megapixel photo (to set beside BM_PlainCopy/6000), one slider
// preview for a face whose eyes are 300 pixels apart, and the detector's resident memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchPictures.h"
#include "batch/BatchFiles.h"
#include "faces/Detector.h"
#include "faces/FaceAdjustments.h"
#include "faces/FacePreview.h"

namespace pindle::bench {
namespace {

namespace fs = std::filesystem;

fs::path portraitFile() {
    const char* dir = std::getenv("PINDLE_CORPUS");
    return (dir != nullptr ? fs::path(dir) : fs::path(PINDLE_CORPUS_DEFAULT)) / "faces" /
           "astronaut.png";
}

// A 6000 x 4000 photo: noise, with the corpus portrait (where the machine has it) scaled by
// `scale` (nearest neighbour) at (left, top).
Picture photoWithPortrait(double scale, int left, int top) {
    Picture photo = noisePicture(6000, 4000);
    if (!fs::is_regular_file(portraitFile())) return photo;
    const Picture portrait = batch::readPictureFile(portraitFile().string());
    const int side = static_cast<int>(portrait.width() * scale);
    for (int y = 0; y < side && top + y < photo.height(); ++y)
        for (int x = 0; x < side && left + x < photo.width(); ++x)
            photo.setPixel(
                left + x, top + y,
                portrait.pixel(static_cast<int>(x / scale), static_cast<int>(y / scale)));
    return photo;
}

faces::Detector& benchDetector() {
    static faces::Detector detector{fs::path(PINDLE_MODELS_DIR)};
    return detector;
}

// Finding faces on a 24 MP photo after decoding; arg 1 with the portrait (a face, 3900 pixels
// high), 0 noise alone (no face: the first pass runs upright and turned both ways).
void BM_FindFaces(benchmark::State& state) {
    const Picture photo =
        state.range(0) ? photoWithPortrait(3900.0 / 512, 1000, 50) : noisePicture(6000, 4000);
    benchDetector().load();
    std::size_t found = 0;
    for (auto _ : state) {
        found = benchDetector().detect(photo).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["faces"] = static_cast<double>(found);
}
BENCHMARK(BM_FindFaces)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One slider preview: the picture as it was on entering the face page (sharing its storage
// with the history), copied and adjusted for one face whose eyes are 300 pixels apart.
// Arg: the slider moved (0 eyes, 1 nose, 2 mouth, 3 chin, 4 width, 5 forehead), 6 all six.
void BM_FacePreview(benchmark::State& state) {
    static const Picture entered = noisePicture(6000, 4000);
    faces::Face face;
    face.points[faces::kRightEye] = {2850, 1800};
    face.points[faces::kLeftEye] = {3150, 1800};
    face.points[faces::kNose] = {3000, 1980};
    face.points[faces::kMouth] = {3000, 2100};
    faces::FaceSliders sliders;
    int* each[] = {&sliders.eyes, &sliders.nose,  &sliders.mouth,
                   &sliders.chin, &sliders.width, &sliders.forehead};
    for (int i = 0; i < 6; ++i)
        if (state.range(0) == i || state.range(0) == 6) *each[i] = 60;
    for (auto _ : state) {
        Picture preview = entered;
        faces::applyFaceAdjustments(preview, {face}, sliders);
        benchmark::DoNotOptimize(preview);
    }
}
BENCHMARK(BM_FacePreview)->DenseRange(0, 6)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The face page's previews with every slider at 60 and the face width moved by one step:
// the other applications are kept from the preview before.
void BM_FacePreviewLastSlider(benchmark::State& state) {
    faces::Face face;
    face.points[faces::kRightEye] = {2850, 1800};
    face.points[faces::kLeftEye] = {3150, 1800};
    face.points[faces::kNose] = {3000, 1980};
    face.points[faces::kMouth] = {3000, 2100};
    faces::FacePreview preview(noisePicture(6000, 4000), {face});
    faces::FaceSliders sliders{60, 60, 60, 60, 60, 60};
    preview.update(sliders);
    for (auto _ : state) {
        sliders.width = sliders.width == 60 ? 61 : 60;
        benchmark::DoNotOptimize(preview.update(sliders));
    }
}
BENCHMARK(BM_FacePreviewLastSlider)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

// The resident memory a detector adds: the networks read and one search on a 1024 x 768
// picture (OpenCV's buffers included). Run it alone (--benchmark_filter=BM_DetectorMemory)
// for a clean figure: other benchmarks leave memory kept for reuse behind.
void BM_DetectorMemory(benchmark::State& state) {
    const Picture picture = noisePicture(1024, 768);
    double added = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        faces::Detector detector{fs::path(PINDLE_MODELS_DIR)};
        detector.detect(picture);
        added = static_cast<double>(residentBytes() - before);
    }
    state.counters["resident_MB"] = added / (1024.0 * 1024.0);
}
BENCHMARK(BM_DetectorMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindle::bench

// The work area's view of a 24-megapixel photo in fit view (about 1/7): what a repaint after
// an edit costs (only the edit's box is made again) and what showing the whole view costs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "bench/BenchPictures.h"
#include "workarea/PictureImage.h"

namespace pindle {
namespace {

constexpr double kFitScale = 883.0 / 6000.0;  // the work area's width over the photo's

// The view box a picture box covers at a scale, as the picture control repaints it.
QRect viewBox(const QRect& r, double scale) {
    const QPoint topLeft(int(std::floor(r.left() * scale)), int(std::floor(r.top() * scale)));
    const QPoint end(int(std::ceil((r.right() + 1) * scale)),
                     int(std::ceil((r.bottom() + 1) * scale)));
    return QRect(topLeft, end - QPoint(1, 1));
}

void repaint(benchmark::State& state, const QRect& pictureBox) {
    static const Picture picture = bench::noisePicture(6000, 4000);
    QImage surface(viewOfPictureSize(6000, kFitScale), viewOfPictureSize(4000, kFitScale),
                   QImage::Format_RGB888);
    const QRect box = viewBox(pictureBox, kFitScale);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(box.topLeft(), viewArea(picture, box, kFitScale));
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["view_pixels"] = double(box.width()) * box.height();
}

// After a bulge of radius 500: its 1001 x 1001 box.
void BM_FitViewRepaintAfterEdit(benchmark::State& state) {
    repaint(state, QRect(2500, 1500, 1001, 1001));
}
BENCHMARK(BM_FitViewRepaintAfterEdit)->Unit(benchmark::kMillisecond);

// The whole view, as on opening the photo or scrolling it all into sight.
void BM_FitViewRepaintWhole(benchmark::State& state) {
    repaint(state, QRect(0, 0, 6000, 4000));
}
BENCHMARK(BM_FitViewRepaintWhole)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindle

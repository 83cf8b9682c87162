// The effects as the work area applies them: which sliders each reads, which settings it
// writes, and when the progress bar is reset around the engine's pass and its commit.
#include <QSlider>

#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "main/PindleMain.h"
#include "tools/ProgressBar.h"
#include "tools/ToolSettings.h"
#include "tools/Tools_s.h"
#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Smear.h"
#include "warp/Twirl.h"
#include "warp/Vertical.h"
#include "warp/Wave.h"
#include "workarea/Work_area_s.h"

namespace pindle {

ProgressBar& TWork_area::progress() {
    return tools_->ProgressBar1;
}

void TWork_area::resetProgress() {
    progress().setPosition(progress().maximum());
    progress().setPosition(0);
}

void TWork_area::readDeformSliders(const QSlider* radius, const QSlider* depth) {
    settings_.warpradius = radius->value();
    settings_.warpdepth = depth->value();
}

// The deforms of the deform page read TrackBar1 (radius) and TrackBar2 (depth), the twirls
// TrackBar3 and TrackBar4; each application reads them anew.
void TWork_area::Sphericalpengzhang(int x, int y) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int r = settings_.warpradius;
    const int h = settings_.warpdepth;
    const WarpDestination destination =
        pindle::Sphericalpengzhang(picture(), x, y, r, h, progress());
    // The bulge resets the bar before the picture takes the result.
    resetProgress();
    Image1->commit(destination);
}

void TWork_area::Sphericalshousuo(int x, int y) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int r = settings_.warpradius;
    const int h = settings_.warpdepth;
    Image1->commit(pindle::Sphericalshousuo(picture(), x, y, r, h, progress()));
    resetProgress();
}

void TWork_area::Sphericalyouxuan(int x, int y) {
    readDeformSliders(tools_->TrackBar3, tools_->TrackBar4);
    const int r = settings_.warpradius;
    const int h = settings_.warpdepth;
    Image1->commit(pindle::Sphericalyouxuan(picture(), x, y, r, h, progress()));
    resetProgress();
}

void TWork_area::Sphericalzuoxuan(int x, int y) {
    readDeformSliders(tools_->TrackBar3, tools_->TrackBar4);
    const int r = settings_.warpradius;
    const int h = settings_.warpdepth;
    Image1->commit(pindle::Sphericalzuoxuan(picture(), x, y, r, h, progress()));
    resetProgress();
}

void TWork_area::Verticalpengzhang(int a, int b) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int R = settings_.warpradius;
    const int D = settings_.warpdepth;
    Image1->commit(pindle::Verticalpengzhang(picture(), a, b, R, D, progress()));
    resetProgress();
}

void TWork_area::Verticalshousuo(int a, int b) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int R = settings_.warpradius;
    const int D = settings_.warpdepth;
    Image1->commit(pindle::Verticalshousuo(picture(), a, b, R, D, progress()));
    resetProgress();
}

void TWork_area::Horizontalpengzhang(int a, int b) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int R = settings_.warpradius;
    const int D = settings_.warpdepth;
    Image1->commit(pindle::Horizontalpengzhang(picture(), a, b, R, D, progress()));
    resetProgress();
}

void TWork_area::Horizontalshousuo(int a, int b) {
    readDeformSliders(tools_->TrackBar1, tools_->TrackBar2);
    const int R = settings_.warpradius;
    const int D = settings_.warpdepth;
    Image1->commit(pindle::Horizontalshousuo(picture(), a, b, R, D, progress()));
    resetProgress();
}

// The smear reads only TrackBar3 and writes no setting; the bar goes back to 0 only when
// the release point differs from the press point.
void TWork_area::tumopic(int x, int y) {
    const int R = tools_->TrackBar3->value();
    const SmearResult result =
        pindle::tumopic(picture(), settings_.clickx, settings_.clicky, x, y, R, progress());
    if (result.caseApplied) progress().setPosition(0);
    Image1->commit(result.destination);
}

// The wave reads no slider; its bar wraps at the maximum, and it pushes its result between
// the commit and the bar's reset.
void TWork_area::WaveWrap(int xscale, int yscale, int amplitude) {
    const std::optional<WarpDestination> destination =
        pindle::WaveWrap(picture(), xscale, yscale, amplitude, progress());
    if (!destination) return;
    Image1->commit(*destination);
    form1_.backup();
    resetProgress();
}

// The sketch touches neither the settings nor the bar. A new sketch source replaces the old
// one only once it is complete.
void TWork_area::picsobel() {
    auto source = std::make_unique<SketchSource>(pindle::picsobel(picture()));
    sketchsource_ = std::move(source);
}

void TWork_area::twovalue(int threshold) {
    if (!sketchsource_) return;
    setPicture(pindle::twovalue(*sketchsource_, threshold));
    form1_.sketchChanged();
}

}  // namespace pindle

// The tool settings as the panel's pages, buttons and sliders and the picture's presses change
// them.
#include "session/Session.h"

namespace pindle {

void Session::enterPage(int page) {
    page_ = page;
    if (page != SketchPage) {
        commitPendingEdit();
        releaseSketchSource();
    }
    if (page != FacePage) leaveFaces();
    switch (page) {
        case DeformPage:
            settings_.effectfamily = Spherical;
            settings_.smearon = false;
            settings_.effecttype = Bulge;
            settings_.warpradius = trackBar(1);
            settings_.warpdepth = trackBar(2);
            break;
        case TwistPage:
            settings_.effectfamily = Spherical;
            settings_.smearon = false;
            settings_.effecttype = TwirlRight;
            settings_.warpradius = trackBar(3);
            settings_.warpdepth = trackBar(4);
            break;
        case SketchPage:
            settings_.effectfamily = NoDeform;
            startSketch();
            break;
        case MarkingPage:
            settings_.effectfamily = NoDeform;
            settings_.marktool = LineTool;
            settings_.penwidth = 3;
            break;
        case FacePage:
            settings_.effectfamily = NoDeform;
            break;
        default:
            break;
    }
}

void Session::chooseEffectFamily(int effectfamily) {
    settings_.effectfamily = effectfamily;
}

// The twirls and the smear say whether the smear is on; the bulge and the pinch (and the
// expands and shrinks, which share their buttons) leave it as it was.
void Session::chooseEffectType(int effecttype) {
    settings_.effecttype = effecttype;
    if (effecttype == TwirlRight || effecttype == TwirlLeft) settings_.smearon = false;
    if (effecttype == Smear) settings_.smearon = true;
}

void Session::chooseMarkTool(int marktool) {
    settings_.marktool = marktool;
}

void Session::chooseFirstDeform() {
    settings_.effecttype = Bulge;
    settings_.effectfamily = Spherical;
}

void Session::startPointerCircle() {
    settings_.warpradius = 100;
}

void Session::pressAt(int x, int y) {
    settings_.clickx = x;
    settings_.clicky = y;
}

void Session::trackBarMoved(int number, int position) {
    setTrackBar(number, position);
    if (number == 1 || number == 3) settings_.warpradius = position;
    if (number == 6) settings_.penwidth = position;
}

}  // namespace pindle

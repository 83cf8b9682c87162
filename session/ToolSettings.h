#pragma once

namespace pindle {

// The settings the tool panel, the work area and the main window share. One instance is
// owned by the program and handed to the three windows. All start at 0 and are given their
// start values by the windows' show handlers (effectfamily and effecttype 1, warpradius 100).
struct ToolSettings {
    // 0 no deform (sketch and marking pages), 1 spherical, 2 vertical, 3 horizontal.
    int effectfamily = 0;
    // Family 1: 1 bulge, 2 pinch, 3 twirl right, 4 twirl left, 5 smear; families 2 and 3:
    // 1 expand, 2 shrink.
    int effecttype = 0;
    // Radius of the pointer circle and of the current deform.
    int warpradius = 0;
    // Depth of the current deform.
    int warpdepth = 0;
    // 0 none, 1 line, 2 pen, 3 text.
    int marktool = 0;
    // Width of the line and radius of the pen.
    int penwidth = 0;
    // True while the smear tool is selected.
    bool smearon = false;
    // The last press point on the picture.
    int clickx = 0;
    int clicky = 0;
};

}  // namespace pindle

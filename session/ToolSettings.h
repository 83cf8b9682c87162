#pragma once

namespace pindle {

// The tool panel's pages, in their order.
enum Page : int { DeformPage = 0, TwistPage = 1, SketchPage = 2, MarkingPage = 3, FacePage = 4 };

// The values of effectfamily: which deform a click applies, or none (sketch, marking and face
// pages).
enum EffectFamily : int { NoDeform = 0, Spherical = 1, Vertical = 2, Horizontal = 3 };

// The values of effecttype. The spherical family has all five; the vertical and horizontal
// ones expand (1) and shrink (2).
enum EffectType : int {
    Expand = 1,
    Bulge = 1,
    Shrink = 2,
    Pinch = 2,
    TwirlRight = 3,
    TwirlLeft = 4,
    Smear = 5,
};

// The values of marktool.
enum MarkTool : int { NoMarkTool = 0, LineTool = 1, PenTool = 2, TextTool = 3 };

// The settings the tool panel, the work area and the main window share. The session owns them
// and changes them on the windows' requests; the windows read them. All start at 0 and are
// given their start values when the windows are first shown (effectfamily and effecttype 1,
// warpradius 100).
struct ToolSettings {
    // An EffectFamily.
    int effectfamily = 0;
    // An EffectType of the family.
    int effecttype = 0;
    // Radius of the pointer circle and of the current deform.
    int warpradius = 0;
    // Depth of the current deform.
    int warpdepth = 0;
    // A MarkTool.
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

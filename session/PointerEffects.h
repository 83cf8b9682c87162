#pragma once

#include <optional>
#include <span>
#include <vector>

#include "session/Edit.h"

namespace pindle {

class Session;

// Where the work area takes an effect's number from when the mouse applies it: the press or
// release point on the picture, or one of the tool panel's sliders as the session keeps it.
enum class PointerInput {
    PressX,
    PressY,
    ReleaseX,
    ReleaseY,
    TrackBar1,
    TrackBar2,
    TrackBar3,
    TrackBar4,
};

// An effect the mouse applies: its name in the table of effects, the selection under which a
// click applies it (effectfamily, effecttype), and where each of its numbers comes from, in the
// effect's order.
struct PointerEffect {
    const char* name;
    int effectfamily;
    int effecttype;
    std::vector<PointerInput> inputs;
    // A button of the effect's own on the panel page whose sliders it takes, drawn with
    // resources/buttons/<button>.png; nullptr for the effects the panel's fixed buttons select.
    // Such an effect has an effecttype of its own and applies under any deform family.
    const char* button = nullptr;
};

// The click effects of the deform and twist pages, and the smear (a drag on the twist page).
const std::vector<PointerEffect>& pointerEffects();

// The page whose sliders give the effect's numbers: the twist page for TrackBar3 and 4, else
// the deform page.
int pointerPage(const PointerEffect& pointer);

// The click effect's edit under the session's selection at the press point (x, y), with the
// panel's sliders; nothing when the selection applies none (the smear, the other pages).
std::optional<Edit> clickEdit(const Session& session, int x, int y,
                              std::span<const PointerEffect> table = pointerEffects());
// The smear's edit from the session's press point to the release point (x, y).
Edit smearEdit(const Session& session, int x, int y);

}  // namespace pindle

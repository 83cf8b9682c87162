#pragma once

#include <optional>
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

// An effect the mouse applies: its name in the table of effects, the deform page's selection
// under which a click applies it (effectfamily, effecttype), and where each of its numbers
// comes from, in the effect's order.
struct PointerEffect {
    const char* name;
    int effectfamily;
    int effecttype;
    std::vector<PointerInput> inputs;
};

// The click effects of the deform and twist pages, and the smear (a drag on the twist page).
const std::vector<PointerEffect>& pointerEffects();

// The click effect's edit under the session's selection at the press point (x, y), with the
// panel's sliders; nothing when the selection applies none (the smear, the other pages).
std::optional<Edit> clickEdit(const Session& session, int x, int y);
// The smear's edit from the session's press point to the release point (x, y).
Edit smearEdit(const Session& session, int x, int y);

}  // namespace pindle

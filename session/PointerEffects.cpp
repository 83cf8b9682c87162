/*
 * Turns mouse presses and drags into effect edits. A fixed table pairs each pointer effect with
 * the panel selection that picks it and the inputs its arguments come from. clickEdit takes the
 * first entry that matches the session's family and type, skips the smear, and builds a Press edit
 * marked as coming from the pointer. smearEdit uses the table's last entry with the stored press
 * point and the release point. valueOf reads the arguments input by input, so their order follows
 * the entry's inputs.
 */
#include "session/PointerEffects.h"

#include <stdexcept>
#include <string_view>

#include "session/Session.h"

namespace pindle {

namespace {

using enum PointerInput;

// The deform page's sliders: radius TrackBar1, depth TrackBar2.
const std::vector<PointerInput> kDeform = {PressX, PressY, TrackBar1, TrackBar2};
// The twist page's: radius TrackBar3, depth TrackBar4.
const std::vector<PointerInput> kTwist = {PressX, PressY, TrackBar3, TrackBar4};

// The press and release points of one application.
struct Points {
    int pressX, pressY, releaseX, releaseY;
};

int valueOf(PointerInput input, const Session& session, const Points& p) {
    switch (input) {
        case PressX:
            return p.pressX;
        case PressY:
            return p.pressY;
        case ReleaseX:
            return p.releaseX;
        case ReleaseY:
            return p.releaseY;
        case TrackBar1:
            return session.trackBar(1);
        case TrackBar2:
            return session.trackBar(2);
        case TrackBar3:
            return session.trackBar(3);
        case TrackBar4:
            return session.trackBar(4);
    }
    // Reached only for an enumerator the switch does not list; each of the eight returns above.
    throw std::logic_error("an input the picture cannot give");
}

const Effect& effectNamed(const char* name) {
    const Effect* effect = findEffect(name);
    // Throws instead of returning null, so a table name with no matching effect shows up at once.
    if (!effect) throw std::logic_error(std::string("no effect named ") + name);
    return *effect;
}

std::vector<int> valuesOf(const PointerEffect& pointer, const Session& session,
                          const Points& points) {
    std::vector<int> values;
    for (PointerInput input : pointer.inputs) values.push_back(valueOf(input, session, points));
    return values;
}

}  // namespace

const std::vector<PointerEffect>& pointerEffects() {
    static const std::vector<PointerEffect> table = {
        {"bulge", Spherical, Bulge, kDeform},
        {"pinch", Spherical, Pinch, kDeform},
        {"twirlright", Spherical, TwirlRight, kTwist},
        {"twirlleft", Spherical, TwirlLeft, kTwist},
        {"vexpand", Vertical, Expand, kDeform},
        {"vshrink", Vertical, Shrink, kDeform},
        {"hexpand", Horizontal, Expand, kDeform},
        {"hshrink", Horizontal, Shrink, kDeform},
        // The smear runs on the release, from the press point; its radius is TrackBar3.
        {"smear", Spherical, Smear, {PressX, PressY, ReleaseX, ReleaseY, TrackBar3}},
        // Effects with a button of their own follow, with effecttype 6 and up, e.g.
        // {"dent", Spherical, 6, kDeform, "dent"}.
    };
    return table;
}

int pointerPage(const PointerEffect& pointer) {
    // Any twist slider makes it the twist page. For example, the smear reads TrackBar3 and so
    // gives TwistPage.
    for (PointerInput input : pointer.inputs)
        if (input == TrackBar3 || input == TrackBar4) return TwistPage;
    return DeformPage;
}

std::optional<Edit> clickEdit(const Session& session, int x, int y,
                              std::span<const PointerEffect> table) {
    const ToolSettings& settings = session.settings();
    if (settings.effectfamily == NoDeform) return std::nullopt;
    for (const PointerEffect& pointer : table) {
        // An entry with its own button matches under any family; any other entry matches only
        // under the selected family. The type must match in both cases.
        const bool family = pointer.button || pointer.effectfamily == settings.effectfamily;
        if (!family || pointer.effecttype != settings.effecttype ||
            std::string_view(pointer.name) == "smear")
            continue;
        // A click passes the press point as both press and release, so any input that asks for the
        // release reads the same point.
        return Edit::click(effectNamed(pointer.name), valuesOf(pointer, session, {x, y, x, y}));
    }
    return std::nullopt;
}

Edit smearEdit(const Session& session, int x, int y) {
    static const PointerEffect& smear = pointerEffects().back();
    const ToolSettings& settings = session.settings();
    // Reads the press point from settings.clickx and clicky, so the press must be recorded before
    // the release calls this.
    return Edit::effect(effectNamed(smear.name),
                        valuesOf(smear, session, {settings.clickx, settings.clicky, x, y}),
                        HistoryStep::Press);
}

}  // namespace pindle

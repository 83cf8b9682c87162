/*
 * Turns the followed faces and the live settings into effect-table edits and runs them on each
 * frame. place stores a click on a face in that face's own frame (u and v in eye distances, from
 * the eyes' midpoint), and liveEdits maps it back to frame pixels on every frame through frameOf,
 * so the effect follows the face. process feeds the tracker, lets go of effects whose face is
 * gone, applies the edits to a copy and keeps the raw frame, shown frame, edits and faces. place
 * hit-tests against the faces of the last processed frame.
 */
#include "mirror/MirrorPipeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/EffectTable.h"

namespace pindle::mirror {

namespace {

// A face's own frame: its eyes' midpoint, the unit vector along the eyes (right eye to left
// eye) and the one down the face (toward the mouth), and its eye distance.
struct FaceFrame {
    faces::Point middle, along, down;
    double eyeDistance = 0;
};

// The down vector is the along vector turned a quarter turn, then flipped if the mouth lies on the
// other side. For example, eyes at (100,100) and (140,100) with an eye distance of 40 give a
// middle of (120,100), an along of (1,0) and a down of (0,1); a mouth at (120,150) has dot product
// 50, so the down vector is kept.
FaceFrame frameOf(const faces::Face& f) {
    const faces::Point r = f.point(faces::kRightEye), l = f.point(faces::kLeftEye);
    FaceFrame out;
    out.eyeDistance = f.eyeDistance();
    out.middle = {(r.x + l.x) / 2, (r.y + l.y) / 2};
    // With a zero eye distance, along keeps its default value.
    if (out.eyeDistance > 0)
        out.along = {(l.x - r.x) / out.eyeDistance, (l.y - r.y) / out.eyeDistance};
    out.down = {-out.along.y, out.along.x};
    const faces::Point m = f.point(faces::kMouth);
    if ((m.x - out.middle.x) * out.down.x + (m.y - out.middle.y) * out.down.y < 0)
        out.down = {-out.down.x, -out.down.y};
    return out;
}

// Unknown names, effects without a run function and arguments that argumentProblem rejects are
// skipped silently, so a bad placement never stops the frame.
void addEdit(std::vector<Edit>& edits, std::string_view name, std::vector<int> arguments) {
    const Effect* effect = findEffect(name);
    if (effect == nullptr || effect->run == nullptr || argumentProblem(*effect, arguments)) return;
    edits.push_back(Edit::effect(*effect, std::move(arguments)));
}

}  // namespace

std::vector<Edit> liveEdits(const std::vector<faces::TrackedFace>& faces,
                            const LiveSettings& settings) {
    std::vector<Edit> edits;
    for (const faces::TrackedFace& tracked : faces)
        for (const faces::EffectApplication& a :
             faces::faceAdjustments(tracked.face, settings.sliders))
            addEdit(edits, faces::operationName(a.kind), {a.x, a.y, a.radius, a.depth});
    for (const PlacedEffect& p : settings.placed) {
        if (p.faceId == 0) {
            addEdit(edits, p.effect, {p.x, p.y, p.radius, p.depth});
            continue;
        }
        const auto on = std::find_if(faces.begin(), faces.end(),
                                     [&](const faces::TrackedFace& f) { return f.id == p.faceId; });
        // An effect whose face is missing in this call is skipped; process has already erased such
        // effects before calling.
        if (on == faces.end()) continue;
        const FaceFrame f = frameOf(on->face);
        const double d = f.eyeDistance;
        // This is the inverse of place: middle plus d times (u·along + v·down). For example, u
        // 0.5, v 1, d 40, middle (120,100), along (1,0) and down (0,1) give (140,140).
        const double x = f.middle.x + d * (p.u * f.along.x + p.v * f.down.x);
        const double y = f.middle.y + d * (p.u * f.along.y + p.v * f.down.y);
        const int radius = std::max(1, static_cast<int>(std::lround(p.radiusPerEye * d)));
        // The depth keeps its share of the radius as the face comes nearer or goes away.
        const int depth =
            p.radius > 0
                ? static_cast<int>(std::lround(static_cast<double>(p.depth) * radius / p.radius))
                : p.depth;
        addEdit(edits, p.effect,
                {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), radius,
                 std::min(depth, radius - 1)});
    }
    return edits;
}

// Every edit must hold an EffectEdit; std::get throws std::bad_variant_access for any other
// action. NoProgress keeps the per-frame runs from reporting progress.
void applyEdits(Picture& picture, const std::vector<Edit>& edits) {
    NoProgress quiet;
    for (const Edit& edit : edits) {
        const EffectEdit& e = std::get<EffectEdit>(edit.action);
        applyEffect(*e.effect, picture, e.arguments, quiet);
    }
}

MirrorPipeline::MirrorPipeline(std::filesystem::path modelFolder)
    : tracker_(std::move(modelFolder)) {}

// The tracker sees the unedited frame. The members are assigned only after applyEdits returns, so
// a throw leaves raw_, shown_, edits_ and faces_ as they were, although effects on faces that are
// gone have already been erased.
const Picture& MirrorPipeline::process(Picture frame, double seconds) {
    const std::vector<faces::TrackedFace> found = tracker_.update(frame, seconds);
    // A face that left the frame lets go of the effects placed on it.
    std::erase_if(settings_.placed, [&](const PlacedEffect& p) {
        return p.faceId != 0 && std::none_of(found.begin(), found.end(),
                                             [&](const auto& f) { return f.id == p.faceId; });
    });
    std::vector<Edit> edits = liveEdits(found, settings_);
    Picture shown = frame;
    applyEdits(shown, edits);
    raw_ = std::move(frame);
    shown_ = std::move(shown);
    edits_ = std::move(edits);
    faces_ = found;
    return shown_;
}

void MirrorPipeline::place(const std::string& effect, int x, int y, int radius, int depth) {
    PlacedEffect p{.effect = effect, .radius = radius, .depth = depth, .x = x, .y = y};
    const faces::TrackedFace* best = nullptr;
    double bestDistance = 0;
    for (const faces::TrackedFace& f : faces_) {
        const faces::Face& b = f.face;
        // The box test is half-open. Among the boxes holding the point, the one with the nearest
        // centre wins, and on a tie the first one found is kept.
        if (x < b.x || y < b.y || x >= b.x + b.width || y >= b.y + b.height) continue;
        const double dist = std::hypot(x - (b.x + b.width / 2), y - (b.y + b.height / 2));
        if (!best || dist < bestDistance) {
            best = &f;
            bestDistance = dist;
        }
    }
    if (best != nullptr) {
        const FaceFrame f = frameOf(best->face);
        // A face whose eye distance is under 1 cannot carry the effect, so it stays fixed in the
        // frame at (x, y).
        if (f.eyeDistance >= 1) {
            const double dx = x - f.middle.x, dy = y - f.middle.y;
            p.faceId = best->id;
            p.u = (dx * f.along.x + dy * f.along.y) / f.eyeDistance;
            p.v = (dx * f.down.x + dy * f.down.y) / f.eyeDistance;
            p.radiusPerEye = radius / f.eyeDistance;
        }
    }
    settings_.placed.push_back(p);
}

// Effects fixed in the frame survive a restart; only those tied to face ids go.
void MirrorPipeline::restart() {
    tracker_.reset();
    faces_.clear();
    std::erase_if(settings_.placed, [](const PlacedEffect& p) { return p.faceId != 0; });
}

}  // namespace pindle::mirror

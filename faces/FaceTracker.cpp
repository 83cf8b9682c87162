#include "faces/FaceTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace pindle::faces {

namespace {

// A found face is a followed one when their eye midpoints lie within this share of the
// followed face's eye distance; two followed faces whose boxes overlap this much are one.
constexpr double kSameFaceReach = 0.5;
constexpr double kSameFaceOverlap = 0.3;

Point eyeMidpoint(const Face& f) {
    return {(f.points[kRightEye].x + f.points[kLeftEye].x) / 2,
            (f.points[kRightEye].y + f.points[kLeftEye].y) / 2};
}

double boxOverlap(const Face& a, const Face& b) {
    const double left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    const double top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return 0;
    const double common = (right - left) * (bottom - top);
    return common / (a.width * a.height + b.width * b.height - common);
}

// The values the filter smooths: the six points, the box's centre and size.
constexpr std::size_t kSmoothedValues = 2 * kFacePointCount + 4;

std::array<double, kSmoothedValues> valuesOf(const Face& f) {
    std::array<double, kSmoothedValues> v{};
    for (int p = 0; p < kFacePointCount; ++p) {
        v[2 * p] = f.points[p].x;
        v[2 * p + 1] = f.points[p].y;
    }
    v[2 * kFacePointCount] = f.x + f.width / 2;
    v[2 * kFacePointCount + 1] = f.y + f.height / 2;
    v[2 * kFacePointCount + 2] = f.width;
    v[2 * kFacePointCount + 3] = f.height;
    return v;
}

Face faceOf(const std::vector<double>& v, double score) {
    Face f;
    for (int p = 0; p < kFacePointCount; ++p) f.points[p] = {v[2 * p], v[2 * p + 1]};
    f.width = v[2 * kFacePointCount + 2];
    f.height = v[2 * kFacePointCount + 3];
    f.x = v[2 * kFacePointCount] - f.width / 2;
    f.y = v[2 * kFacePointCount + 1] - f.height / 2;
    f.score = score;
    f.roll = std::atan2(f.points[kLeftEye].y - f.points[kRightEye].y,
                        f.points[kLeftEye].x - f.points[kRightEye].x) *
             180.0 / std::numbers::pi;
    return f;
}

}  // namespace

FaceTracker::FaceTracker(std::filesystem::path modelFolder, TrackerSettings settings)
    : detector_(std::move(modelFolder)), settings_(settings) {}

void FaceTracker::reset() {
    tracks_.clear();
    faces_.clear();
    started_ = false;
}

const std::vector<TrackedFace>& FaceTracker::update(const Picture& frame, double seconds) {
    if (started_ &&
        (!(seconds > lastSeconds_) || frame.width() != width_ || frame.height() != height_))
        reset();
    const bool first = !started_;
    started_ = true;
    lastSeconds_ = seconds;
    width_ = frame.width();
    height_ = frame.height();
    if (frame.isEmpty()) {
        tracks_.clear();
        faces_.clear();
        return faces_;
    }

    follow(frame);
    const double interval =
        tracks_.empty() ? settings_.searchIntervalWithoutFaces : settings_.searchInterval;
    if (first || seconds - lastSearch_ >= interval) {
        search(frame);
        lastSearch_ = seconds;
    }

    faces_.clear();
    for (Track& t : tracks_) {
        smooth(t, seconds);
        faces_.push_back(t.shown);
    }
    return faces_;
}

// Each followed face found again near its last place; one not found is carried where it was
// for a few frames, then let go.
void FaceTracker::follow(const Picture& frame) {
    for (Track& t : tracks_) {
        if (std::optional<Face> found = detector_.refine(frame, t.guide)) {
            t.raw = *found;
            t.misses = 0;
        } else {
            ++t.misses;
        }
    }
    std::erase_if(tracks_, [&](const Track& t) { return t.misses > settings_.missesAllowed; });
    // Two followed faces that came onto one face: the older keeps it.
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        for (std::size_t j = tracks_.size(); j-- > i + 1;)
            if (boxOverlap(tracks_[i].raw, tracks_[j].raw) > kSameFaceOverlap)
                tracks_.erase(tracks_.begin() + static_cast<std::ptrdiff_t>(j));
}

// A full search: faces not followed yet are followed from now on.
void FaceTracker::search(const Picture& frame) {
    ++searches_;
    for (const Face& found : detector_.detect(frame)) {
        const double d = found.eyeDistance();
        if (!(d >= 1) || !std::isfinite(d)) continue;
        const Point m = eyeMidpoint(found);
        auto known = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) {
            const Point k = eyeMidpoint(t.raw);
            return std::hypot(k.x - m.x, k.y - m.y) <= kSameFaceReach * t.raw.eyeDistance() ||
                   boxOverlap(t.raw, found) > kSameFaceOverlap;
        });
        if (known != tracks_.end()) {
            // Found again by the search while the refinement missed it this frame.
            if (known->misses > 0) {
                known->raw = found;
                known->misses = 0;
            }
            continue;
        }
        Track t{.shown = {.id = nextId_++, .face = found},
                .raw = found,
                .guide = found,
                .widthPerEye = found.width / d,
                .heightPerEye = found.height / d,
                .misses = 0,
                .filter = OneEuroFilter(settings_.smoothing)};
        // The face as the following will see it: the search's points differ a little from the
        // second pass's on a square placed by the eyes, and a face started from them would
        // slide towards the latter over the first frames. Twice: the square of the second
        // refinement is the one the next frames use.
        for (int pass = 0; pass < 2; ++pass) {
            if (std::optional<Face> refined = detector_.refine(frame, t.guide)) {
                t.raw = *refined;
                t.shown.face = *refined;
            }
            t.guide = {};
            moveGuide(t);
        }
        tracks_.push_back(std::move(t));
    }
}

void FaceTracker::moveGuide(Track& t) const {
    const Face& shown = t.shown.face;
    const double d = shown.eyeDistance();
    const double guideD = t.guide.eyeDistance();
    const Point a = eyeMidpoint(shown), b = eyeMidpoint(t.guide);
    const bool near = guideD > 0 && std::hypot(a.x - b.x, a.y - b.y) <= settings_.guideStep * d &&
                      std::fabs(d - guideD) <= settings_.guideStep * d &&
                      std::fabs(shown.roll - t.guide.roll) <= 2.0;
    if (near) return;
    // The box from the eyes: the network's own box, fed back frame after frame, would grow or
    // shrink by the same small factor each time.
    Face guide = shown;
    const Point centre{shown.x + shown.width / 2, shown.y + shown.height / 2};
    guide.width = t.widthPerEye * d;
    guide.height = t.heightPerEye * d;
    guide.x = centre.x - guide.width / 2;
    guide.y = centre.y - guide.height / 2;
    t.guide = guide;
}

void FaceTracker::smooth(Track& t, double seconds) {
    const auto raw = valuesOf(t.raw);
    // Speeds in eye distances per second, measured on the face as shown.
    const double scale =
        t.shown.face.eyeDistance() > 0 ? t.shown.face.eyeDistance() : t.raw.eyeDistance();
    t.shown.face = faceOf(t.filter.filter(raw, seconds, scale), t.raw.score);
    moveGuide(t);
}

}  // namespace pindle::faces

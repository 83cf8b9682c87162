// Face sliders turned into effect applications: which effects, where, how large; the same
// shape at every face size; nothing changed outside the effects' discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FaceTestSupport.h"
#include "faces/FaceAdjustments.h"
#include "faces/FacePresets.h"
#include "faces/FacePreview.h"

namespace pindle::faces {
namespace {

// An upright face whose eyes are `d` apart with the right eye at (x, y).
Face uprightFace(double x, double y, double d) {
    Face f;
    f.points[kRightEye] = {x, y};
    f.points[kLeftEye] = {x + d, y};
    f.points[kNose] = {x + d / 2, y + 0.6 * d};
    f.points[kMouth] = {x + d / 2, y + d};
    f.points[kRightEar] = {x - 0.5 * d, y + 0.2 * d};
    f.points[kLeftEar] = {x + 1.5 * d, y + 0.2 * d};
    f.width = f.height = 2 * d;
    f.x = x - d / 2;
    f.y = y - d / 2;
    return f;
}

const FaceSliders kAll{60, 50, 40, 30, 20, 10};

// The parts in the order their applications come, with where each is centred on
// uprightFace(400, 300, 100) and the effect that enlarges it.
struct Part {
    const char* name;
    int FaceSliders::*slider;
    Point centre;
    EffectKind grow, reduce;
};
const Part kParts[] = {
    {"right eye", &FaceSliders::eyes, {400, 300}, EffectKind::Bulge, EffectKind::Pinch},
    {"left eye", &FaceSliders::eyes, {500, 300}, EffectKind::Bulge, EffectKind::Pinch},
    {"nose", &FaceSliders::nose, {450, 360}, EffectKind::Bulge, EffectKind::Pinch},
    {"mouth",
     &FaceSliders::mouth,
     {450, 400},
     EffectKind::HorizontalExpand,
     EffectKind::HorizontalShrink},
    {"chin",
     &FaceSliders::chin,
     {450, 470},
     EffectKind::VerticalExpand,
     EffectKind::VerticalShrink},
    {"forehead",
     &FaceSliders::forehead,
     {450, 215},
     EffectKind::VerticalExpand,
     EffectKind::VerticalShrink},
    {"width",
     &FaceSliders::width,
     {450, 350},
     EffectKind::HorizontalExpand,
     EffectKind::HorizontalShrink},
};

// Splits a face's applications into its parts: each part's applications share their effect
// and lie within a few pixels of the part's centre.
std::vector<std::vector<EffectApplication>> byPart(const std::vector<EffectApplication>& all,
                                                   const FaceSliders& sliders) {
    std::vector<std::vector<EffectApplication>> parts;
    std::size_t next = 0;
    for (const Part& part : kParts) {
        parts.emplace_back();
        if (sliders.*part.slider == 0) continue;
        const EffectKind kind = sliders.*part.slider > 0 ? part.grow : part.reduce;
        while (next < all.size() && all[next].kind == kind &&
               std::hypot(all[next].x - part.centre.x, all[next].y - part.centre.y) <= 4)
            parts.back().push_back(all[next++]);
    }
    EXPECT_EQ(next, all.size()) << "applications left over";
    return parts;
}

TEST(FaceAdjustmentTest, EachSliderItsEffectsInAFixedOrder) {
    const Face face = uprightFace(400, 300, 100);
    EXPECT_TRUE(faceAdjustments(face, {}).empty());
    for (const FaceSliders& sliders : {kAll, FaceSliders{-60, -50, -40, -30, -20, -10},
                                       FaceSliders{100, 100, 100, 100, 100, 100},
                                       FaceSliders{-100, -100, -100, -100, -100, -100}}) {
        const auto parts = byPart(faceAdjustments(face, sliders), sliders);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            SCOPED_TRACE(kParts[p].name);
            EXPECT_FALSE(parts[p].empty());
            // Nested: the largest first, each part's reach as wide at every strength.
            for (std::size_t i = 1; i < parts[p].size(); ++i)
                EXPECT_LT(parts[p][i].radius, parts[p][i - 1].radius);
        }
    }
    // The two eyes' outer discs overlap at most a little.
    const auto parts = byPart(faceAdjustments(face, kAll), kAll);
    EXPECT_LE(parts[0][0].radius + parts[1][0].radius, 115);
    // Values beyond the ends count as the ends.
    EXPECT_EQ(faceAdjustments(face, {250, 0, 0, 0, 0, 0}),
              faceAdjustments(face, {100, 0, 0, 0, 0, 0}));
    EXPECT_EQ(faceAdjustments(face, {-250, 0, 0, 0, 0, 0}),
              faceAdjustments(face, {-100, 0, 0, 0, 0, 0}));
}

TEST(FaceAdjustmentTest, SameShapeOnSmallAndLargeFaces) {
    const std::vector<EffectApplication> small = faceAdjustments(uprightFace(100, 100, 100), kAll);
    const std::vector<EffectApplication> large = faceAdjustments(uprightFace(300, 300, 300), kAll);
    ASSERT_EQ(small.size(), large.size());
    for (std::size_t i = 0; i < small.size(); ++i) {
        // The nested spheres' centres are a few pixels apart at every size.
        EXPECT_NEAR(large[i].x, 3 * small[i].x, 9) << i;
        EXPECT_NEAR(large[i].y, 3 * small[i].y, 9) << i;
        EXPECT_NEAR(large[i].radius, 3 * small[i].radius, 2) << i;
        EXPECT_NEAR(large[i].depth, 3 * small[i].depth, 2) << i;
    }
}

TEST(FaceAdjustmentTest, DepthsStayWhereTheEffectsWork) {
    // Tiny and large faces, every slider value: 1 <= H < r for the spheres, 1 <= D <= r / 3
    // for the expands and shrinks (at least 1).
    for (double d : {1.0, 3.0, 12.0, 40.0, 333.0}) {
        for (int s = -100; s <= 100; ++s) {
            for (const EffectApplication& a :
                 faceAdjustments(uprightFace(50, 50, d), {s, s, s, s, s, s})) {
                EXPECT_GE(a.radius, 3);
                EXPECT_GE(a.depth, 1);
                const bool sphere = a.kind == EffectKind::Bulge || a.kind == EffectKind::Pinch;
                if (sphere)
                    EXPECT_LT(a.depth, a.radius) << d << " " << s;
                else
                    EXPECT_LE(a.depth, std::max(1, a.radius / 3)) << d << " " << s;
            }
        }
    }
    // A face whose eyes coincide gives nothing to do.
    EXPECT_TRUE(faceAdjustments(uprightFace(50, 50, 0), kAll).empty());
}

TEST(FaceAdjustmentTest, AFaceOnItsSideStretchesAlongItsOwnAxes) {
    // Eyes one above the other, mouth to their left: the face lies with its top to the right.
    Face face;
    face.points[kRightEye] = {500, 300};
    face.points[kLeftEye] = {500, 400};
    face.points[kNose] = {440, 350};
    face.points[kMouth] = {400, 350};
    const FaceSliders mouthChinForehead{0, 0, 40, 30, 0, 10};
    std::vector<EffectApplication> all = faceAdjustments(face, mouthChinForehead);
    ASSERT_FALSE(all.empty());
    auto kindsAt = [&](auto where) {
        std::vector<EffectKind> kinds;
        for (const EffectApplication& a : all)
            if (where(a)) kinds.push_back(a.kind);
        return kinds;
    };
    // The mouth widens along the column, the chin (beyond the mouth) and the forehead (beyond
    // the eyes) lengthen along the row.
    for (EffectKind k : kindsAt([](const EffectApplication& a) { return a.x == 400; }))
        EXPECT_EQ(k, EffectKind::VerticalExpand);
    const auto chin = kindsAt([](const EffectApplication& a) { return a.x < 400; });
    const auto forehead = kindsAt([](const EffectApplication& a) { return a.x > 500; });
    EXPECT_FALSE(chin.empty());
    EXPECT_FALSE(forehead.empty());
    for (EffectKind k : chin) EXPECT_EQ(k, EffectKind::HorizontalExpand);
    for (EffectKind k : forehead) EXPECT_EQ(k, EffectKind::HorizontalExpand);
}

// Where the adjustments take each pixel of one line from: the picture holds ramps of `slope`
// levels per pixel around `centre`, across in red and down in green, and along the line once
// more in blue half a level higher; the effects' linear sampling keeps them, so each pixel
// gives the point it was taken from (the two ramps along the line halve the rounding).
// Returns the source coordinate along the line at each offset -reach .. reach from the
// centre, relative to the centre (NaN where the ramp is cut off).
std::vector<double> sourcesAlong(const Face& face, const FaceSliders& sliders, Point centre,
                                 bool horizontal, int reach, double slope) {
    const int size = static_cast<int>(std::lround(8 * face.eyeDistance()));
    Picture picture(size, size);
    auto level = [&](double offset, double lift) {
        return std::clamp(static_cast<int>(std::floor(128 + lift + slope * offset + 0.5)), 0, 255);
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double along = horizontal ? x - centre.x : y - centre.y;
            picture.setPixel(
                x, y, rgb(level(x - centre.x, 0), level(y - centre.y, 0), level(along, 0.5)));
        }
    applyFaceAdjustments(picture, {face}, sliders);
    std::vector<double> sources;
    const int cx = static_cast<int>(std::lround(centre.x));
    const int cy = static_cast<int>(std::lround(centre.y));
    for (int t = -reach; t <= reach; ++t) {
        const Colour c = horizontal ? picture.pixel(cx + t, cy) : picture.pixel(cx, cy + t);
        const int v = horizontal ? redOf(c) : greenOf(c);
        const int w = blueOf(c);
        sources.push_back(std::min(v, w) <= 1 || std::max(v, w) >= 254
                              ? std::nan("")
                              : ((v + w) / 2.0 - 128.25) / slope);
    }
    return sources;
}

// The part centres and directions of uprightFace(x, y, d) for the line measurements.
struct Line {
    const char* name;
    int FaceSliders::*slider;
    double dx, dy;  // the centre, in eye distances from the right eye
    bool horizontal;
};
const Line kLines[] = {
    {"eyes", &FaceSliders::eyes, 0, 0, true},
    {"eyes down", &FaceSliders::eyes, 0, 0, false},
    {"nose", &FaceSliders::nose, 0.5, 0.6, true},
    {"mouth", &FaceSliders::mouth, 0.5, 1.0, true},
    {"chin", &FaceSliders::chin, 0.5, 1.7, false},
    {"forehead", &FaceSliders::forehead, 0.5, -0.85, false},
    {"width", &FaceSliders::width, 0.5, 0.5, true},
};

// Every slider at every strength changes the picture smoothly: along a line through the part,
// the scale (source pixels per pixel, over windows of a few pixels) never jumps between
// neighbouring windows, at the edge of the change or inside it, and stays within bounds (no
// part squeezed into a ring or a point). At full strength the part moves by a tenth of the
// eye distance or more, on small and large faces alike.
TEST(FaceAdjustmentTest, EverySliderIsSmoothAndVisibleAtFullRange) {
    for (double d : {60.0, 150.0}) {
        const Face face = uprightFace(3.5 * d, 3.5 * d, d);
        const double slope = 255 / (2 * 1.6 * d);
        const int window = static_cast<int>(std::ceil(16 / slope));
        for (const Line& line : kLines) {
            for (int value : {-100, -50, 50, 100}) {
                SCOPED_TRACE(std::string(line.name) + " " + std::to_string(value) + " at d " +
                             std::to_string(d));
                FaceSliders sliders;
                sliders.*line.slider = value;
                const Point centre{face.point(kRightEye).x + line.dx * d,
                                   face.point(kRightEye).y + line.dy * d};
                const std::vector<double> s = sourcesAlong(face, sliders, centre, line.horizontal,
                                                           static_cast<int>(1.6 * d), slope);
                double worstJump = 1, smallest = 1e9, largest = 0, moved = 0;
                for (std::size_t i = 0; i + 2 * window < s.size(); ++i) {
                    const double a = (s[i + window] - s[i]) / window;
                    const double b = (s[i + 2 * window] - s[i + window]) / window;
                    if (std::isnan(a) || std::isnan(b)) continue;
                    ASSERT_GT(a, 0) << "the line folds over";
                    worstJump = std::max({worstJump, a / b, b / a});
                    smallest = std::min(smallest, a);
                    largest = std::max(largest, a);
                }
                const int middle = static_cast<int>(s.size() / 2);
                for (std::size_t i = 0; i < s.size(); ++i)
                    if (!std::isnan(s[i]))
                        moved = std::max(moved, std::fabs(s[i] - (static_cast<int>(i) - middle)));
                // A single sphere of the old strength jumped by 4 to 6.4 at its edge here,
                // and squeezed a ring (or a pinched part) 2.1 to 2.3 times.
                EXPECT_LT(worstJump, 2.5);
                EXPECT_LT(largest, 1.9);
                // Visible: the part moves by 8 % of the eye distance or is scaled 1.4 times
                // (the old mouth, chin and forehead: 5 to 7 %, and 1.33 times).
                if (std::abs(value) == 100) {
                    EXPECT_TRUE(moved >= 0.08 * d || std::max(largest, 1 / smallest) >= 1.4)
                        << "moved " << moved / d << " d, scales " << smallest << " to " << largest;
                }
            }
        }
    }
}

// The box of pixels an application may change.
bool insideSomeDisc(const std::vector<EffectApplication>& all, int x, int y) {
    return std::any_of(all.begin(), all.end(), [&](const EffectApplication& a) {
        return std::abs(x - a.x) <= a.radius && std::abs(y - a.y) <= a.radius;
    });
}

void expectUnchangedOutside(const Picture& before, const Picture& after,
                            const std::vector<EffectApplication>& all) {
    ASSERT_EQ(before.width(), after.width());
    int changed = 0, outside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                if (!insideSomeDisc(all, x, y)) ++outside;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "pixels changed outside the effects' discs";
}

TEST(FaceAdjustmentTest, NothingChangesOutsideTheFacesRegions) {
    const Picture before = facetest::gradients(900, 700);
    // Two faces, one near the picture's edge.
    const std::vector<Face> faces = {uprightFace(200, 250, 80), uprightFace(820, 60, 60)};
    std::vector<EffectApplication> all;
    for (const Face& f : faces)
        for (const EffectApplication& a : faceAdjustments(f, kAll)) all.push_back(a);
    Picture after = before;
    applyFaceAdjustments(after, faces, kAll);
    expectUnchangedOutside(before, after, all);
    // Every disc lies within three eye distances of its face's eyes.
    for (const Face& f : faces)
        for (const EffectApplication& a : faceAdjustments(f, kAll))
            EXPECT_LE(std::hypot(a.x - f.point(kRightEye).x, a.y - f.point(kRightEye).y) + a.radius,
                      3 * f.eyeDistance());
}

TEST(FaceAdjustmentTest, OnTheFoundPortraitOnlyItsFaceChanges) {
    if (!facetest::facesCorpus()) GTEST_SKIP() << "no corpus on this machine";
    const Picture before = facetest::astronaut().picture;
    const std::vector<Face> faces = facetest::sharedDetector().detect(before);
    ASSERT_EQ(faces.size(), 1u);
    for (const FacePreset& preset : facePresets()) {
        Picture after = before;
        applyFaceAdjustments(after, faces, preset.sliders);
        expectUnchangedOutside(before, after, faceAdjustments(faces[0], preset.sliders));
        // Twice the same.
        Picture again = before;
        applyFaceAdjustments(again, faces, preset.sliders);
        EXPECT_TRUE(again == after) << preset.id;
    }
}

TEST(FacePreviewTest, EveryPreviewEqualsTheAdjustmentsFromTheEnteredPicture) {
    const Picture entered = facetest::gradients(700, 500);
    const std::vector<Face> faces = {uprightFace(150, 200, 70), uprightFace(450, 180, 90)};
    FacePreview preview(entered, faces);
    // Slider moves as a user makes them: one at a time, back to 0, several, the last one.
    const FaceSliders steps[] = {{},
                                 {40, 0, 0, 0, 0, 0},
                                 {40, 0, 0, 0, 0, 30},
                                 {40, 0, 0, 0, 0, 31},
                                 {40, -20, 10, 0, 0, 31},
                                 {0, -20, 10, 0, 0, 31},
                                 {0, -20, 10, 50, 60, 31},
                                 {0, -20, 10, 50, 61, 31},
                                 {}};
    for (const FaceSliders& s : steps) {
        Picture expected = entered;
        applyFaceAdjustments(expected, faces, s);
        EXPECT_TRUE(preview.update(s) == expected)
            << s.eyes << " " << s.nose << " " << s.mouth << " " << s.chin << " " << s.width << " "
            << s.forehead;
    }
    EXPECT_TRUE(preview.update({}) == entered);
    EXPECT_TRUE(preview.entered() == entered);
}

}  // namespace
}  // namespace pindle::faces

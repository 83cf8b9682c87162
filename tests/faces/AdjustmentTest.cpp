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

TEST(FaceAdjustmentTest, EachSliderItsEffectsInAFixedOrder) {
    const Face face = uprightFace(400, 300, 100);
    EXPECT_TRUE(faceAdjustments(face, {}).empty());
    const std::vector<EffectApplication> all = faceAdjustments(face, kAll);
    const EffectKind expected[] = {EffectKind::Bulge,           EffectKind::Bulge,
                                   EffectKind::Bulge,           EffectKind::HorizontalExpand,
                                   EffectKind::VerticalExpand,  EffectKind::VerticalExpand,
                                   EffectKind::HorizontalExpand};
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].kind, expected[i]) << i;
    // Centres: the eyes, the nose tip, the mouth, below the mouth, above the eyes, mid-face.
    EXPECT_EQ(all[0].x, 400);
    EXPECT_EQ(all[1].x, 500);
    EXPECT_EQ(all[2].y, 360);
    EXPECT_EQ(all[3].y, 400);
    EXPECT_GT(all[4].y, 400);
    EXPECT_LT(all[5].y, 300);
    EXPECT_EQ(all[6].y, 350);
    // The two eye discs never meet.
    EXPECT_LT(all[0].radius + all[1].radius, 100);

    // Negative values pinch and shrink; values beyond the ends count as the ends.
    const std::vector<EffectApplication> opposite =
        faceAdjustments(face, {-60, -50, -40, -30, -20, -10});
    EXPECT_EQ(opposite[0].kind, EffectKind::Pinch);
    EXPECT_EQ(opposite[3].kind, EffectKind::HorizontalShrink);
    EXPECT_EQ(opposite[4].kind, EffectKind::VerticalShrink);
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
        EXPECT_NEAR(large[i].x, 3 * small[i].x, 3) << i;
        EXPECT_NEAR(large[i].y, 3 * small[i].y, 3) << i;
        EXPECT_NEAR(large[i].radius, 3 * small[i].radius, 2) << i;
        EXPECT_NEAR(large[i].depth, 3 * small[i].depth, 2) << i;
    }
}

TEST(FaceAdjustmentTest, DepthsStayWhereTheEffectsWork) {
    // Tiny and large faces, every slider value: 1 <= H < r for the spheres, 1 <= D <= r / 3
    // for the expands and shrinks, radii at least 10.
    for (double d : {1.0, 3.0, 12.0, 40.0, 333.0}) {
        for (int s = -100; s <= 100; ++s) {
            for (const EffectApplication& a :
                 faceAdjustments(uprightFace(50, 50, d), {s, s, s, s, s, s})) {
                EXPECT_GE(a.radius, 10);
                EXPECT_GE(a.depth, 1);
                const bool sphere = a.kind == EffectKind::Bulge || a.kind == EffectKind::Pinch;
                if (sphere)
                    EXPECT_LT(a.depth, a.radius) << d << " " << s;
                else
                    EXPECT_LE(a.depth, (a.radius + 1) / 3) << d << " " << s;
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
    const std::vector<EffectApplication> all = faceAdjustments(face, kAll);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3].kind, EffectKind::VerticalExpand);    // mouth width
    EXPECT_EQ(all[4].kind, EffectKind::HorizontalExpand);  // chin
    EXPECT_LT(all[4].x, 400);                              // the chin beyond the mouth
    EXPECT_GT(all[5].x, 500);                              // the forehead beyond the eyes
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

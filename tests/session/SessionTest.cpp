// The session driven as the live mirror and pindle-batch drive it: without a window or a GUI,
// edits through its one door, the history they make, the recipe it records, the faces.
#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <string>
#include <vector>

#include "files/QtPicture.h"
#include "session/Session.h"

namespace pindle {
namespace {

Picture noise(int width, int height) {
    Picture p(width, height);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, rgb(rng() & 255, rng() & 255, rng() & 255));
    return p;
}

Picture applied(const char* effect, Picture picture, std::vector<int> arguments) {
    NoProgress none;
    applyEffect(*findEffect(effect), picture, arguments, none);
    return picture;
}

// The recorded operations as "name:a,b,..." (marks by their kind) joined by spaces.
std::string listed(const Session& session) {
    std::string out;
    for (const RecipeStep& step : session.recipeRecorder().recipe(RecipeUnits::Pixels).steps) {
        out += out.empty() ? "" : " ";
        out += stepName(step);
        for (std::size_t i = 0; i < step.values.size(); ++i) {
            out += i == 0 ? ':' : ',';
            out += std::to_string(static_cast<int>(step.values[i]));
        }
    }
    return out;
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.setPicture(start);
        session.resetHistory();
    }
    const Picture start = noise(120, 90);
    Session session;
};

// Which edits become a history state at once, which when their press ends, and which wait
// as a pending edit; each is recorded and changes the picture as the effect does.
TEST_F(SessionTest, EachEditBecomesAHistoryStateWhenItsStepSays) {
    const Effect& bulge = *findEffect("bulge");
    const Effect& wave = *findEffect("wave");
    const Picture bulged = applied("bulge", start, {60, 45, 30, 10});

    // A click's effect waits for the press's end, and only the deform pages push then.
    session.enterPage(SketchPage);
    session.enterPage(DeformPage);
    session.apply(Edit::click(bulge, {60, 45, 30, 10}));
    EXPECT_EQ(session.picture(), bulged);
    EXPECT_FALSE(session.undoEnabled());
    EXPECT_EQ(session.settings().warpradius, 30);
    EXPECT_EQ(session.settings().warpdepth, 10);
    session.pressEnded();
    EXPECT_TRUE(session.undoEnabled());
    EXPECT_EQ(session.history().undocount(), 1);

    // An edit of its own pushes at once.
    session.apply(Edit::effect(wave, {2, 6, 2}));
    EXPECT_EQ(session.picture(), applied("wave", bulged, {2, 6, 2}));
    EXPECT_EQ(session.history().undocount(), 2);
    // A wave with nothing to do is no edit at all.
    session.apply(Edit::effect(wave, {0, 6, 2}));
    EXPECT_EQ(session.history().undocount(), 2);
    EXPECT_EQ(listed(session), "bulge:60,45,30,10 wave:2,6,2");

    // The sketch's threshold is pending until kept; Undo keeps it first.
    session.enterPage(SketchPage);
    session.apply(Edit::threshold(120));
    EXPECT_TRUE(session.hasPendingEdit());
    EXPECT_EQ(session.history().undocount(), 2);
    EXPECT_EQ(listed(session), "bulge:60,45,30,10 wave:2,6,2 sketch threshold:120");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.history().undocount(), 2);  // the sketch was pushed, then undone
    EXPECT_EQ(session.picture(), applied("wave", bulged, {2, 6, 2}));
    ASSERT_TRUE(session.redo());
    EXPECT_EQ(listed(session), "bulge:60,45,30,10 wave:2,6,2 sketch threshold:120");

    // On a page without press edits the press's end keeps nothing.
    session.enterPage(FacePage);
    const int before = session.history().undocount();
    session.pressEnded();
    EXPECT_EQ(session.history().undocount(), before);
}

// A failing edit, alone or in a list, leaves the picture, the history and the recipe as they
// were.
TEST_F(SessionTest, AFailingEditChangesNothing) {
    const Effect& vexpand = *findEffect("vexpand");
    const Effect& bulge = *findEffect("bulge");
    session.apply(Edit::effect(bulge, {60, 45, 30, 10}));
    const Picture shown = session.picture();
    const std::string recipe = listed(session);
    // The expand with its radius equal to its depth stops with an arithmetic error.
    const std::vector<Edit> lists[] = {
        {Edit::effect(vexpand, {60, 45, 30, 30})},
        {Edit::effect(bulge, {20, 20, 10, 5}), Edit::effect(vexpand, {60, 45, 30, 30})},
    };
    EXPECT_ANY_THROW(session.apply(Edit::effect(vexpand, {60, 45, 30, 30})));
    for (const std::vector<Edit>& edits : lists) EXPECT_ANY_THROW(session.apply(edits));
    Recipe failing;
    failing.steps.push_back({&bulge, {20, 20, 10, 5}, {}});
    failing.steps.push_back({&vexpand, {60, 45, 30, 30}, {}});
    EXPECT_ANY_THROW(session.applyRecipe(failing, "r.json"));
    failing.steps.back().values = {60, 45, 99999, 5};
    EXPECT_THROW(session.applyRecipe(failing, "r.json"), RecipeError);

    EXPECT_EQ(session.picture(), shown);
    EXPECT_EQ(session.history().undocount(), 1);
    EXPECT_EQ(listed(session), recipe);
}

// A list of edits, a recipe, is one history state; the recipe the session records makes the
// same picture again, in pixels and in relative units.
TEST_F(SessionTest, AListIsOneStateAndItsRecipeReplays) {
    const std::vector<Edit> edits = {
        Edit::effect(*findEffect("twirlright"), {50, 40, 30, 10}),
        Edit::effect(*findEffect("zoomin"), {}),
        Edit::mark({.kind = RecipeMark::Kind::Line,
                    .colour = rgb(255, 0, 0),
                    .width = 3,
                    .points = {{5, 5}, {100, 60}},
                    .text = {},
                    .font = {}}),
        Edit::mark({.kind = RecipeMark::Kind::Pen,
                    .colour = rgb(0, 0, 255),
                    .width = 4,
                    .points = {{20, 20}, {60, 25}},
                    .text = {},
                    .font = {}}),
        Edit::effect(*findEffect("smear"), {70, 60, 90, 70, 20}),
    };
    session.apply(edits);
    EXPECT_EQ(session.picture().width(), 150);
    EXPECT_EQ(session.history().undocount(), 1);
    EXPECT_EQ(listed(session), "twirlright:50,40,30,10 zoomin line pen smear:70,60,90,70,20");

    for (RecipeUnits units : {RecipeUnits::Pixels, RecipeUnits::Relative}) {
        Session replay;
        replay.setPicture(start);
        replay.resetHistory();
        replay.applyRecipe(session.recipeRecorder().recipe(units), "recorded");
        EXPECT_EQ(replay.picture(), session.picture());
        EXPECT_EQ(replay.history().undocount(), 1);
        ASSERT_TRUE(replay.undo());
        EXPECT_EQ(replay.picture(), start);
    }
}

// A snapshot starts a new recipe but keeps the history: Undo past it shows a picture the
// recipe does not make, and the recorder says so until Redo comes back or the next reset.
TEST_F(SessionTest, UndoPastASnapshotLeavesTheRecipeIncomplete) {
    session.apply(Edit::effect(*findEffect("bulge"), {40, 30, 20, 6}));
    const Edit twirl = Edit::effect(*findEffect("twirlright"), {50, 40, 30, 10});
    session.takeSnapshot(start, std::span(&twirl, 1));
    EXPECT_EQ(listed(session), "twirlright:50,40,30,10");
    EXPECT_TRUE(session.recipeRecorder().complete());

    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.recipeRecorder().complete());
    EXPECT_EQ(session.recipeRecorder().missing(), RecipeRecorder::kBeforeStart);
    ASSERT_TRUE(session.redo());
    EXPECT_TRUE(session.recipeRecorder().complete());
    EXPECT_EQ(listed(session), "twirlright:50,40,30,10");

    // A new edit on the older picture: still none the recipe makes.
    ASSERT_TRUE(session.undo());
    session.apply(Edit::effect(*findEffect("pinch"), {40, 30, 20, 6}));
    EXPECT_FALSE(session.recipeRecorder().complete());
}

// The panel's requests set the tool settings; a click on the twist page reads its sliders.
TEST_F(SessionTest, PagesAndToolsSetTheSettings) {
    for (int bar = 1; bar <= 6; ++bar) session.setTrackBar(bar, 10 * bar);
    const struct {
        int page;
        int family, type, radius, depth;
    } pages[] = {
        {DeformPage, Spherical, Bulge, 10, 20},
        {TwistPage, Spherical, TwirlRight, 30, 40},
        {MarkingPage, NoDeform, TwirlRight, 30, 40},
    };
    for (const auto& p : pages) {
        session.enterPage(p.page);
        EXPECT_EQ(session.page(), p.page);
        EXPECT_EQ(session.settings().effectfamily, p.family) << p.page;
        EXPECT_EQ(session.settings().effecttype, p.type) << p.page;
        EXPECT_EQ(session.settings().warpradius, p.radius) << p.page;
        EXPECT_EQ(session.settings().warpdepth, p.depth) << p.page;
    }
    EXPECT_EQ(session.settings().marktool, LineTool);
    EXPECT_EQ(session.settings().penwidth, 3);
    session.trackBarMoved(6, 9);
    EXPECT_EQ(session.settings().penwidth, 9);

    session.chooseEffectType(Smear);
    EXPECT_TRUE(session.settings().smearon);
    session.chooseEffectType(Bulge);  // the first buttons leave the smear as it was
    EXPECT_TRUE(session.settings().smearon);
    session.chooseEffectType(TwirlLeft);
    EXPECT_FALSE(session.settings().smearon);
    session.pressAt(7, 8);
    EXPECT_EQ(session.settings().clickx, 7);
    EXPECT_EQ(session.settings().clicky, 8);
}

Picture samplePicture() {
    return files::fromQImageOnWhite(QImage(QStringLiteral(PINDLE_SAMPLE_PICTURE)));
}

// The face caricature through the door: the faces are found, the sliders expand into the
// table's effects, which the recipe keeps; a picture without a face is left as it is, with a
// note.
TEST(SessionFaces, TheCaricatureIsRecordedAsItsEffects) {
    const Picture sample = samplePicture();
    ASSERT_FALSE(sample.isEmpty());
    Session session;
    session.setPicture(sample);
    session.resetHistory();
    const Effect& face = *findEffect("face");
    session.apply(Edit::effect(face, {60, 40, 0, 0, 0, 0}));
    EXPECT_NE(session.picture(), sample);
    EXPECT_EQ(session.history().undocount(), 1);
    const Recipe recipe = session.recipeRecorder().recipe(RecipeUnits::Pixels);
    ASSERT_GE(recipe.steps.size(), 3u);  // two eyes and a nose per face
    for (const RecipeStep& step : recipe.steps) EXPECT_STREQ(step.effect->name, "bulge");
    Picture replayed = sample;
    applyRecipe(recipe, replayed, "recorded");
    EXPECT_EQ(replayed, session.picture());

    Session blank;
    blank.setPicture(Picture(200, 150));
    blank.resetHistory();
    QString note;
    QObject::connect(&blank, &Session::note, [&](const QString& text) { note = text; });
    blank.apply(Edit::effect(face, {60, 0, 0, 0, 0, 0}));
    EXPECT_EQ(blank.picture(), Picture(200, 150));
    EXPECT_FALSE(blank.undoEnabled());
    EXPECT_TRUE(note.contains(QStringLiteral("no face")));
}

}  // namespace
}  // namespace pindle

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "session/HistoryRing.h"

namespace pindle {
namespace {

// A 1 x 1 picture whose red channel tells the states apart.
Picture state(int n) {
    Picture p(1, 1);
    p.setPixel(0, 0, rgb(n, 0, 0));
    return p;
}
int stateOf(const Picture& p) {
    return redOf(p.pixel(0, 0));
}

TEST(HistoryRing, SevenPushesKeepTheLastSixStates) {
    HistoryRing ring;
    ring.reset(state(100));
    const int expectedIndex[] = {2, 3, 4, 5, 6, 1, 2};
    const int expectedUndo[] = {1, 2, 3, 4, 5, 5, 5};
    for (int i = 0; i < 7; ++i) {
        ring.push(state(i + 1));
        EXPECT_EQ(ring.historyindex(), expectedIndex[i]) << "push " << i + 1;
        EXPECT_EQ(ring.undocount(), expectedUndo[i]) << "push " << i + 1;
        EXPECT_EQ(ring.redocount(), 0);
    }
    // Five Undo steps go back to the state after the second push, in slot 3.
    for (int expected : {6, 5, 4, 3, 2}) {
        const std::optional<Picture> p = ring.undo();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(stateOf(*p), expected);
    }
    EXPECT_EQ(ring.historyindex(), 3);
    EXPECT_EQ(ring.undocount(), 0);
    EXPECT_EQ(ring.redocount(), 5);
    // The opened picture and the first push are gone.
    EXPECT_FALSE(ring.undo().has_value());
    EXPECT_EQ(ring.historyindex(), 3);
    // Redo walks forward again to the last push.
    for (int expected : {3, 4, 5, 6, 7}) {
        const std::optional<Picture> p = ring.redo();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(stateOf(*p), expected);
    }
    EXPECT_FALSE(ring.redo().has_value());
    EXPECT_EQ(ring.undocount(), 5);
    EXPECT_EQ(ring.redocount(), 0);
}

TEST(HistoryRing, UndoThenRedoShowTheNeighbouringSlots) {
    HistoryRing ring;
    ring.reset(state(10));
    EXPECT_FALSE(ring.undo().has_value());
    EXPECT_FALSE(ring.redo().has_value());
    ring.push(state(11));
    std::optional<Picture> p = ring.undo();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(stateOf(*p), 10);
    EXPECT_EQ(ring.historyindex(), 1);
    EXPECT_EQ(ring.undocount(), 0);
    EXPECT_EQ(ring.redocount(), 1);
    p = ring.redo();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(stateOf(*p), 11);
    EXPECT_EQ(ring.historyindex(), 2);
    EXPECT_EQ(ring.undocount(), 1);
    EXPECT_EQ(ring.redocount(), 0);
}

TEST(HistoryRing, APushAfterUndoDropsTheUndoneStates) {
    HistoryRing ring;
    ring.reset(state(10));
    ring.push(state(11));
    ring.push(state(12));
    ring.push(state(13));
    ring.undo();
    ring.undo();  // at 11, slot 2
    ring.push(state(20));
    EXPECT_EQ(ring.historyindex(), 3);
    EXPECT_EQ(stateOf(ring.slot(3)), 20);  // the slot after the current one is overwritten
    EXPECT_EQ(ring.undocount(), 2);
    EXPECT_EQ(ring.redocount(), 0);
    EXPECT_FALSE(ring.redo().has_value());
    EXPECT_EQ(stateOf(*ring.undo()), 11);
    EXPECT_EQ(stateOf(*ring.undo()), 10);
}

TEST(HistoryRing, ResetStartsOverFromSlotOne) {
    HistoryRing ring;
    ring.reset(state(1));
    for (int i = 2; i < 5; ++i) ring.push(state(i));
    ring.undo();
    ring.reset(state(50));
    EXPECT_EQ(ring.historyindex(), 1);
    EXPECT_EQ(ring.undocount(), 0);
    EXPECT_EQ(ring.redocount(), 0);
    EXPECT_EQ(stateOf(ring.slot(1)), 50);
    EXPECT_FALSE(ring.undo().has_value());
    EXPECT_FALSE(ring.redo().has_value());
}

// Slots that no Undo or Redo can reach hold nothing, so the pictures only they held are
// freed; every reachable slot keeps its state.
TEST(HistoryRing, UnreachableSlotsAreEmptied) {
    struct Step {
        const char* what;
        std::function<void(HistoryRing&)> run;
        std::vector<int> kept;  // slots that keep their state; the others are empty
    };
    auto pushes = [](HistoryRing& ring, int n) {
        for (int i = 0; i < n; ++i) ring.push(state(20 + i));
    };
    const Step steps[] = {
        {"reset after six states", [&](HistoryRing& r) { pushes(r, 5), r.reset(state(9)); }, {1}},
        {"reset after undo",
         [&](HistoryRing& r) { pushes(r, 3), r.undo(), r.reset(state(9)); },
         {1}},
        {"push after two undos",
         [&](HistoryRing& r) { pushes(r, 4), r.undo(), r.undo(), r.push(state(9)); },
         {1, 2, 3, 4}},
        {"push after five undos",
         [&](HistoryRing& r) {
             pushes(r, 5);
             for (int i = 0; i < 5; ++i) r.undo();
             r.push(state(9));
         },
         {1, 2}},
        {"undos keep what redo reaches",
         [&](HistoryRing& r) { pushes(r, 5), r.undo(), r.undo(); },
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Step& step : steps) {
        HistoryRing ring;
        ring.reset(state(1));
        step.run(ring);
        for (int n = 1; n <= HistoryRing::kSlotCount; ++n) {
            const bool kept = std::find(step.kept.begin(), step.kept.end(), n) != step.kept.end();
            EXPECT_EQ(ring.slot(n).isEmpty(), !kept) << step.what << ", slot " << n;
        }
        // What Undo and Redo reach is intact.
        while (ring.undo()) {
        }
        for (std::optional<Picture> p = Picture(); p; p = ring.redo())
            EXPECT_EQ(ring.slot(ring.historyindex()).width(), 1) << step.what;
    }
}

// Slots and the picture share storage, but never changes.
TEST(HistoryRing, SlotsAreIndependentOfThePicture) {
    HistoryRing ring;
    Picture picture(100, 80);
    ring.reset(picture);
    picture.setPixel(5, 5, rgb(1, 2, 3));
    EXPECT_EQ(ring.slot(1).pixel(5, 5), kWhite);
    ring.push(picture);
    Picture shown = *ring.undo();
    shown.setPixel(6, 6, rgb(9, 9, 9));
    EXPECT_EQ(ring.slot(1).pixel(6, 6), kWhite);
    EXPECT_EQ(ring.slot(2).pixel(5, 5), rgb(1, 2, 3));
    EXPECT_EQ(ring.slot(2).pixel(6, 6), kWhite);
}

}  // namespace
}  // namespace pindle

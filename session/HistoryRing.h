#pragma once

#include <array>
#include <optional>

#include "picture/Picture.h"

namespace pindle {

// The six-state picture history. Slot n (1..6) holds the picture as it was at some push;
// `historyindex` is the slot of the state shown now, the `undocount` slots before it
// (cyclically) hold the earlier states, nearest first, and the `redocount` slots after it
// the states that Undo stepped back from. Slots are whole copies; since pictures share
// their tiles until written, a push costs a list of tile references, not the pixels.
class HistoryRing {
  public:
    static constexpr int kSlotCount = 6;

    // Slot 1 := the picture; index 1, nothing to undo or redo. The other slots are emptied.
    void reset(const Picture& picture);
    // One slot forward (the oldest state is overwritten once five earlier ones are held);
    // the states that Undo stepped back from are gone, and their slots emptied.
    void push(const Picture& picture);
    // The state one slot back, or nothing when undocount is 0.
    std::optional<Picture> undo();
    // The state one slot forward, or nothing when redocount is 0.
    std::optional<Picture> redo();
    // Empties every slot (when the program closes).
    void release();

    int historyindex() const { return historyindex_; }
    int undocount() const { return undocount_; }
    int redocount() const { return redocount_; }
    // Slot n, 1..6.
    const Picture& slot(int n) const { return historyslots_.at(static_cast<std::size_t>(n - 1)); }

  private:
    static int after(int index) { return index == kSlotCount ? 1 : index + 1; }
    static int before(int index) { return index == 1 ? kSlotCount : index - 1; }
    // Empties every slot that neither Undo nor Redo can reach, so that the pictures only
    // they held are freed rather than kept until a push overwrites them.
    void releaseUnreachable();

    std::array<Picture, kSlotCount> historyslots_;
    int historyindex_ = 1;
    int undocount_ = 0;
    int redocount_ = 0;
};

}  // namespace pindle

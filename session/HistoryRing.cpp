/*
 * Keeps a ring of picture states. Reset seeds slot 1. Push moves the index forward and drops the
 * redo states. Undo and redo move the index back or forward and shift one count into the other.
 * After reset and after each push, releaseUnreachable empties every slot outside the span that
 * runs from undocount slots back to redocount slots forward.
 */
#include "session/HistoryRing.h"

namespace pindle {

void HistoryRing::reset(const Picture& picture) {
    Picture copy = picture;
    historyslots_[0] = std::move(copy);
    historyindex_ = 1;
    undocount_ = 0;
    redocount_ = 0;
    releaseUnreachable();
}

// Each operation copies its picture first, so that a failed copy changes nothing.
void HistoryRing::push(const Picture& picture) {
    Picture copy = picture;
    historyindex_ = after(historyindex_);
    historyslots_[static_cast<std::size_t>(historyindex_ - 1)] = std::move(copy);
    // Capped at five because the current state takes one of the six slots, so a sixth earlier
    // state would overwrite the oldest one.
    if (undocount_ < kSlotCount - 1) ++undocount_;
    redocount_ = 0;
    releaseUnreachable();
}

std::optional<Picture> HistoryRing::undo() {
    if (undocount_ <= 0) return {};
    const int index = before(historyindex_);
    Picture state = historyslots_[static_cast<std::size_t>(index - 1)];
    historyindex_ = index;
    --undocount_;
    ++redocount_;
    return state;
}

std::optional<Picture> HistoryRing::redo() {
    if (redocount_ <= 0) return {};
    const int index = after(historyindex_);
    Picture state = historyslots_[static_cast<std::size_t>(index - 1)];
    historyindex_ = index;
    ++undocount_;
    --redocount_;
    return state;
}

void HistoryRing::releaseUnreachable() {
    std::array<bool, kSlotCount> reachable{};
    int index = historyindex_;
    reachable[static_cast<std::size_t>(index - 1)] = true;
    for (int i = 0; i < undocount_; ++i) {
        index = before(index);
        reachable[static_cast<std::size_t>(index - 1)] = true;
    }
    index = historyindex_;
    for (int i = 0; i < redocount_; ++i) {
        index = after(index);
        reachable[static_cast<std::size_t>(index - 1)] = true;
    }
    // For example, with index 2, undocount 1 and redocount 0, slots 2 and 1 are kept and slots 3
    // to 6 are emptied.
    for (std::size_t i = 0; i < historyslots_.size(); ++i)
        if (!reachable[i]) historyslots_[i] = Picture();
}

void HistoryRing::release() {
    for (Picture& p : historyslots_) p = Picture();
}

}  // namespace pindle

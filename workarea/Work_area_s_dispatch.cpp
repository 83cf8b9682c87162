// The picture's mouse handlers, the repeat timer and the dispatch of the click effects.
#include <QTimer>

#include "session/PointerEffects.h"
#include "session/Session.h"
#include "session/ToolSettings.h"
#include "workarea/Work_area_s.h"

namespace pindle {

void TWork_area::pictureMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y) {
    guarded([&] { Image1MouseDown(button, shift, x, y); });
}

// The click and the mouse-up of one release run under one guard: a click whose effect
// fails ends the release there, so nothing is pushed.
void TWork_area::pictureMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y,
                                bool click) {
    guarded([&] {
        if (click) Image1Click();
        Image1MouseUp(button, shift, x, y);
    });
}

void TWork_area::pictureMouseMove(ShiftState shift, int x, int y) {
    guarded([&] { Image1MouseMove(shift, x, y); });
}

void TWork_area::runTimer1Tick() {
    guarded([this] { Timer1Timer(); });
}

int TWork_area::page() const {
    return session_.page();
}

void TWork_area::enableTimer1() {
    if (!Timer1->isActive()) Timer1->start();
}

void TWork_area::Image1MouseDown(Qt::MouseButton, ShiftState Shift, int X, int Y) {
    session_.pressAt(X, Y);
    if (Shift.left && !settings_.smearon) enableTimer1();
    if (Shift.left && page() == MarkingPage) markingPress(X, Y);
    if (Shift.left && page() == FacePage) session_.chooseFace(X, Y);
}

void TWork_area::Image1Click() {
    dispatch(settings_.clickx, settings_.clicky);
}

void TWork_area::Timer1Timer() {
    dispatch(settings_.clickx, settings_.clicky);
}

void TWork_area::Image1MouseUp(Qt::MouseButton Button, ShiftState, int X, int Y) {
    const bool left = Button == Qt::LeftButton;
    if (left && page() == TwistPage && settings_.smearon) tumopic(X, Y);
    Timer1->stop();
    if (left && page() == MarkingPage) markingRelease(X, Y);
    // The press's edits become one history state.
    if (left) session_.pressEnded();
}

void TWork_area::Image1MouseMove(ShiftState Shift, int X, int Y) {
    erasecircle();
    circleStep(X, Y);
    penStep(Shift, X, Y);
}

void TWork_area::dispatch(int x, int y) {
    // The smear has no click effect: it runs on the release.
    if (const std::optional<Edit> edit = clickEdit(session_, x, y)) session_.apply(*edit);
}

void TWork_area::tumopic(int x, int y) {
    session_.apply(smearEdit(session_, x, y));
}

}  // namespace pindle

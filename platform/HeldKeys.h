#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <array>
#include <cstdint>

namespace pindle {

// While a dialog runs, a key that was already held down when it opened does not act on it:
// its presses and releases are dropped until the key has really come up. Otherwise a key held
// elsewhere answers every question and closes every dialog the moment it appears.
//
// That happens without anyone holding a key: a key press sent to a question with XSendEvent
// by a macro or test tool can reach the X server through its test extension while the
// release is sent to the question's window, which the press has just closed. The server then
// keeps the key down and repeats it to the program for good, as plain press and release
// pairs that Qt cannot tell from typing, and every later Open, Save or question was cancelled
// by an Escape before the user saw it. So on X11 the server's own key state decides, and a
// press at another time than the release before it (a repeat's release and press share
// theirs); elsewhere a key's auto-repeat does.
class KeysHeldBeforeDialog : public QObject {
  public:
    // Notes the keys held now and watches the application's key events until destroyed.
    KeysHeldBeforeDialog();
    ~KeysHeldBeforeDialog() override;
    KeysHeldBeforeDialog(const KeysHeldBeforeDialog&) = delete;
    KeysHeldBeforeDialog& operator=(const KeysHeldBeforeDialog&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using KeyBits = std::array<std::uint8_t, 32>;  // one bit per X key code
    KeyBits heldAtOpen_{};
    bool serverKeys_ = false;             // heldAtOpen_ comes from the X server
    QHash<quint32, quint64> releasedAt_;  // held keys' last releases: their event times
    QSet<int> pressedSinceOpen_;  // off X11: keys whose first press came while the dialog ran
};

}  // namespace pindle

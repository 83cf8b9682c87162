#include "platform/HeldKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace pindle {

namespace {

// The keys the X server holds down now, or false where the program does not run on X11.
// Defined at the end of the file, after Xlib, whose macros clash with Qt's names.
bool serverKeysDown(std::array<std::uint8_t, 32>& bits);

bool isDown(const std::array<std::uint8_t, 32>& bits, quint32 code) {
    return code < 256 && (bits[code / 8] >> (code % 8) & 1) != 0;
}

}  // namespace

KeysHeldBeforeDialog::KeysHeldBeforeDialog() {
    serverKeys_ = serverKeysDown(heldAtOpen_);
    // Filters installed later run first: a nested dialog decides before the one below it.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

KeysHeldBeforeDialog::~KeysHeldBeforeDialog() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool KeysHeldBeforeDialog::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const quint32 code = key->nativeScanCode();
    if (serverKeys_) {
        if (!isDown(heldAtOpen_, code)) return false;
        auto release = [&] {
            heldAtOpen_[code / 8] =
                static_cast<std::uint8_t>(heldAtOpen_[code / 8] & ~(1u << code % 8));
            releasedAt_.remove(code);
        };
        // A release is dropped and noted. The X server's repeat sends a release and a press
        // with the same time; a press at another time after a release is the user's, even
        // when the server already holds the key down again by the time it is read (fast
        // typing: "/home" right after Ctrl+O, read while the dialog was being built).
        if (type == QEvent::KeyRelease) {
            releasedAt_.insert(code, key->timestamp());
            return true;
        }
        const auto released = releasedAt_.constFind(code);
        if (released != releasedAt_.constEnd() && *released != key->timestamp()) {
            release();
            return false;
        }
        KeyBits now{};
        if (serverKeysDown(now) && isDown(now, code)) return true;
        // Up at last, its release gone elsewhere: from here on the key is an ordinary one.
        release();
        return false;
    }
    // Qt's auto-repeat mark is not trusted where the server's state is known: on X11 it stays
    // on after a repeating key's release went elsewhere, and a later press of that key, the
    // user's own, came marked as a repeat and was dropped.
    if (key->isAutoRepeat()) return !pressedSinceOpen_.contains(key->key());
    if (type == QEvent::KeyPress) pressedSinceOpen_.insert(key->key());
    if (type == QEvent::KeyRelease) pressedSinceOpen_.remove(key->key());
    return false;
}

}  // namespace pindle

#include <X11/Xlib.h>

namespace pindle {
namespace {

bool serverKeysDown(std::array<std::uint8_t, 32>& bits) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    char keys[32];
    XQueryKeymap(display, keys);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(keys[i]);
    return true;
}

}  // namespace
}  // namespace pindle

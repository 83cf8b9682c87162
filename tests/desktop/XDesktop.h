#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pindle::test {

// An X server (Xvfb) with a window manager (openbox) of its own, for the tests that need a
// real desktop: stacking, frames, decorations and minimising exist only there. It picks a
// free display itself, and stops both programs when it is stopped or the test process ends.
// Window ids are X window ids (QWidget::winId()).
class XDesktop {
  public:
    // Starts the server and the window manager and waits until the window manager runs;
    // false (with error()) when either cannot be started.
    bool start(int width, int height);
    void stop();
    ~XDesktop() { stop(); }

    QString display() const { return display_; }
    QString error() const { return error_; }

    // The managed client windows from bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<unsigned long> stacking();
    // The window the window manager has made active (_NET_ACTIVE_WINDOW), 0 if none.
    unsigned long activeWindow();
    // The names of the atoms in an atom-list property (_NET_WM_STATE, ...); empty if unset.
    QStringList atoms(unsigned long window, const char* property);
    // The window's title as the window manager reads it (_NET_WM_NAME).
    QString title(unsigned long window);
    // The frame the window manager drew around the window (left, right, top, bottom), or
    // nothing yet.
    std::vector<long> frameExtents(unsigned long window);
    // The window with its frame, in screen coordinates; empty until the frame is known.
    QRect outerGeometry(unsigned long window);
    // Whether the window is mapped and all its ancestors are (it shows on the screen).
    bool viewable(unsigned long window);
    // Whether the window, or its frame, is the uppermost window at a point of the screen: a
    // click there reaches it (or its frame), not a window above it.
    bool uppermostAt(unsigned long window, const QPoint& point);
    // The ICCCM state: 1 normal, 3 iconic, 0 withdrawn or unknown.
    int wmState(unsigned long window);
    // Asks the window manager to close the window, as its close box does (_NET_CLOSE_WINDOW).
    void requestClose(unsigned long window);
    // Whether the server holds the key of this key symbol name ("Escape") down.
    bool keyDown(const char* keysymName);
    // Turns the server's key repeat on or off (a key held down then gives one press).
    void setKeyRepeat(bool on);

  private:
    void* connection_ = nullptr;  // the Xlib display
    int serverPid_ = 0;
    int managerPid_ = 0;
    QString display_;
    QString error_;
};

// Processes Qt's events until `done` holds or `ms` milliseconds have passed; whether it holds.
bool waitUntil(const std::function<bool()>& done, int ms = 15000);

}  // namespace pindle::test

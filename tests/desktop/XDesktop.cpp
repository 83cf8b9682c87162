/*
 * Runs a private X server (Xvfb) with openbox as its window manager for tests, and reads
 * window-manager state back through Xlib. start must succeed before any query. It spawns the
 * server, reads its display number from a pipe, sets DISPLAY, opens a connection, then starts
 * openbox and waits until its start-up command creates a file. Query methods call XSync first so
 * that earlier requests are handled before properties are read, and most of them read 32-bit
 * properties through longsOf. stop closes the connection, then ends openbox before the server, and
 * waitUntil polls a condition while pumping Qt events.
 */
#include "tests/desktop/XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <string>

// Xlib defines macros (None, Bool, Status) that clash with Qt's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindle::test {

namespace {

// Casts the opaque connection held by XDesktop back to the Xlib display.
Display* dpy(void* connection) {
    return static_cast<Display*>(connection);
}

// Starts a program whose standard output and error are dropped; it is ended with the test
// process. `keepFd` stays open in it.
int spawn(const std::vector<std::string>& arguments, int keepFd = -1) {
    // In the parent, fork returns the child pid (or -1 on failure, returned as is); only the child
    // runs past this line.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // PR_SET_PDEATHSIG sends the child SIGTERM when the parent thread dies, so a crashed test does
    // not leave a server running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // Closes inherited descriptors 3 to 1023 except keepFd, so Xvfb keeps only the pipe end it
    // reports its display number on.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execvp searches PATH; if it fails, the child exits with 127 instead of returning into the
    // test code.
    execvp(argv[0], argv.data());
    _exit(127);
}

// Reaps the child after SIGTERM so no zombie remains; resetting pid to 0 makes repeated calls
// harmless, which stop relies on after a partial start.
void end(int& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

std::vector<unsigned long> longsOf(Display* d, Window w, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(d, name, False);
    // Only format 32 is accepted, and up to 4096 items are read; Xlib stores each 32-bit item in a
    // C long, which is why the buffer is read as unsigned long on 64-bit hosts too.
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    // The buffer is freed even when the type or format check rejected it.
    if (data) XFree(data);
    return values;
}

}  // namespace

bool XDesktop::start(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = QStringLiteral("no pipe");
        return false;
    }
    // With -displayfd, Xvfb picks a free display and writes its number to the pipe; -noreset keeps
    // the server from resetting when its last client disconnects.
    serverPid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                        "tcp", "-noreset"},
                       fds[1]);
    // Closing the parent's write end lets read hit end of file if Xvfb dies without writing, which
    // ends the loop.
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    // Reads one character at a time until newline, end of file, error or 15 s of silence; for
    // example "99\n" gives number "99" and display ":99".
    while (poll(&waitFor, 1, 15000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        end(serverPid_);
        return false;
    }
    display_ = QStringLiteral(":") + QString::fromStdString(number);
    // Programs started after this, openbox and the test's own windows, connect to this server.
    setenv("DISPLAY", display_.toLocal8Bit().constData(), 1);
    connection_ = XOpenDisplay(display_.toLocal8Bit().constData());
    if (!connection_) {
        error_ = QStringLiteral("cannot connect to ") + display_;
        // stop ends the server spawned above, and the connection if one was made.
        stop();
        return false;
    }
    // openbox announces itself on the root window early in its start, and a window mapped
    // before its start is over can be lost for good (it asks to be mapped and openbox never
    // answers). openbox runs its start-up command once it is running: that is the sign.
    QTemporaryDir signs;
    // openbox's start-up command creates this file, and QTemporaryDir deletes it when start
    // returns.
    const QString ready = signs.filePath(QStringLiteral("ready"));
    managerPid_ = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready.toStdString()});
    // If the temporary directory could not be made, the wait is skipped and start fails.
    const bool running = signs.isValid() && waitUntil([&] { return QFile::exists(ready); }, 15000);
    if (!running) {
        error_ = QStringLiteral("openbox did not start (is the openbox package installed?)");
        stop();
        return false;
    }
    return true;
}

void XDesktop::stop() {
    if (connection_) XCloseDisplay(dpy(connection_));
    connection_ = nullptr;
    end(managerPid_);
    end(serverPid_);
}

std::vector<unsigned long> XDesktop::stacking() {
    Display* d = dpy(connection_);
    // XSync waits until the server has handled every request sent so far, so the property read
    // reflects them.
    XSync(d, False);
    return longsOf(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

unsigned long XDesktop::activeWindow() {
    Display* d = dpy(connection_);
    XSync(d, False);
    const auto active = longsOf(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 means that no window is active or that the property is absent.
    return active.empty() ? 0 : active.front();
}

QStringList XDesktop::atoms(unsigned long window, const char* property) {
    Display* d = dpy(connection_);
    XSync(d, False);
    QStringList names;
    for (unsigned long atom : longsOf(d, window, property, XA_ATOM)) {
        char* name = XGetAtomName(d, atom);
        if (name) {
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    return names;
}

QString XDesktop::title(unsigned long window) {
    Display* d = dpy(connection_);
    XSync(d, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString text;
    // Accepts only UTF8_STRING in 8-bit format, reading at most 1024 32-bit units (4096 bytes).
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &actualType, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data) XFree(data);
    return text;
}

std::vector<long> XDesktop::frameExtents(unsigned long window) {
    Display* d = dpy(connection_);
    XSync(d, False);
    std::vector<long> extents;
    for (unsigned long v : longsOf(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL))
        extents.push_back(static_cast<long>(v));
    return extents;
}

QRect XDesktop::outerGeometry(unsigned long window) {
    const std::vector<long> frame = frameExtents(window);
    // The four extents are left, right, top, bottom; a window at (100,50) sized 200x100 with
    // extents 1,1,20,1 gives QRect(99,30,202,121). A null rect means the data is missing.
    if (frame.size() != 4) return {};
    Display* d = dpy(connection_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the client's origin to the root gives its screen position even though the window
    // manager reparented it.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return QRect(int(x - frame[0]), int(y - frame[2]), int(attributes.width + frame[0] + frame[1]),
                 int(attributes.height + frame[2] + frame[3]));
}

bool XDesktop::viewable(unsigned long window) {
    Display* d = dpy(connection_);
    XSync(d, False);
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
}

bool XDesktop::uppermostAt(unsigned long window, const QPoint& point) {
    Display* d = dpy(connection_);
    XSync(d, False);
    const Window root = DefaultRootWindow(d);
    int x = 0;
    int y = 0;
    Window atPoint = 0;
    // With the root as both source and destination, atPoint is the root's child under the point,
    // the top-level frame there; 0 means bare root.
    if (!XTranslateCoordinates(d, root, root, point.x(), point.y(), &x, &y, &atPoint) || !atPoint)
        return false;
    // The window's own top-level ancestor: the frame the window manager put it in.
    Window top = window;
    for (;;) {
        Window rootOf = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, top, &rootOf, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // Climbs until the parent is the root; that ancestor is compared with the frame found at
        // the point.
        if (parent == rootOf || parent == 0) break;
        top = parent;
    }
    return top == atPoint;
}

int XDesktop::wmState(unsigned long window) {
    Display* d = dpy(connection_);
    XSync(d, False);
    const Atom state = XInternAtom(d, "WM_STATE", False);
    // The WM_STATE property's type is the WM_STATE atom itself; its first item is the state, and 0
    // is returned when it is absent.
    const std::vector<unsigned long> values = longsOf(d, window, "WM_STATE", state);
    return values.empty() ? 0 : static_cast<int>(values[0]);
}

void XDesktop::requestClose(unsigned long window) {
    Display* d = dpy(connection_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Sent to the root with the substructure masks so that the window manager receives it, with
    // CurrentTime as its timestamp.
    event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or tool, as wmctrl sends it
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    // XFlush sends the event without waiting for any reply.
    XFlush(d);
}

bool XDesktop::keyDown(const char* keysymName) {
    Display* d = dpy(connection_);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysymName));
    char keys[32];
    XQueryKeymap(d, keys);
    // The keymap holds 256 bits, bit code%8 of byte code/8; keycode 38 is bit 6 of byte 4. An
    // unknown keysym gives code 0, reported as not down.
    return code != 0 && (keys[code / 8] >> (code % 8) & 1) != 0;
}

void XDesktop::setKeyRepeat(bool on) {
    Display* d = dpy(connection_);
    // Auto-repeat is a server-wide setting, so it affects every client of this display.
    if (on)
        XAutoRepeatOn(d);
    else
        XAutoRepeatOff(d);
    XFlush(d);
}

// Each round processes events for up to 20 ms when a Qt application exists, then sleeps 20 ms, so
// the timeout can overshoot by about 40 ms.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // done is checked before the clock, so even ms 0 evaluates the condition once.
        if (done()) return true;
        if (clock.elapsed() > ms) return false;
        QThread::msleep(20);
    }
}

}  // namespace pindle::test

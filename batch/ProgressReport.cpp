/*
 * Keeps a count of finished items and shows it either as one bar line redrawn in place or as one
 * plain line per item. finished, message, redraw and close each take the mutex and share done_,
 * drawn_ and terminal_; drawLocked expects the caller to hold that lock. barLine is static and
 * depends only on its arguments, so a line's layout can be computed without a stream. Once close
 * has ended a drawn bar, terminal_ is false, so later draws do nothing and finished falls back to
 * plain lines if plainLines_ is set.
 */
#include "batch/ProgressReport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace pindle::batch {

namespace {

// Asks the terminal for its column count. A failed query, or a width of 20 or less, gives 80, so
// barLine always gets a usable width.
int terminalWidth(std::FILE* out) {
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

// Rounds to whole seconds and treats negatives as 0. Shorter than an hour gives m:ss (95 s is
// "1:35"); longer gives h:mm:ss (3725 s is "1:02:05").
std::string clock(double seconds) {
    const long long s = std::llround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

ProgressReport::ProgressReport(std::FILE* out, long long total, std::string unit, bool terminal,
                               bool plainLines)
    : out_(out),
      total_(total),
      unit_(std::move(unit)),
      terminal_(terminal),
      plainLines_(plainLines) {}

bool ProgressReport::isTerminal(std::FILE* out) {
    return ::isatty(::fileno(out)) != 0;
}

std::string ProgressReport::barLine(long long done, long long total,
                                    std::chrono::duration<double> elapsed, const std::string& unit,
                                    int width) {
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    std::string tail;
    const double seconds = elapsed.count();
    // The rate and the time left appear only once something is done and time has passed, so the
    // rate never divides by zero.
    if (done > 0 && seconds > 0) {
        const double rate = static_cast<double>(done) / seconds;
        char text[64];
        // From 10 per second on, no decimals ("12 frames/s"); below that, one decimal ("3.1
        // frames/s").
        std::snprintf(text, sizeof text, rate >= 10 ? " %.0f %s/s" : " %.1f %s/s", rate,
                      unit.c_str());
        tail = text;
        // Example: 12 of 40 done at 3.1/s leaves 28 / 3.1 ≈ 9.03 s, shown as "0:09 left".
        if (done < total) tail += ", " + clock(static_cast<double>(total - done) / rate) + " left";
    }
    // The bar takes what the line leaves, between 10 and 40 characters.
    const int room = width - 1 - static_cast<int>(count.size() + tail.size()) - 3;
    std::string line = count;
    // room is the width minus the reserved last column, the count, the tail, and the space and two
    // brackets. Example: width 80, "12/40" (5) and a 26-character tail give 80 - 1 - 31 - 3 = 45,
    // capped at 40 cells, of which 40 * 12 / 40 = 12 are '='. Below 10 the bar is left out.
    if (room >= 10) {
        const int cells = std::min(room, 40);
        const int full =
            total > 0 ? static_cast<int>(static_cast<long long>(cells) * done / total) : cells;
        line.append(" [").append(static_cast<std::size_t>(full), '=');
        // The '>' takes one cell and spaces fill the rest, so the bar is always `cells` wide.
        if (full < cells) line.append(">").append(static_cast<std::size_t>(cells - full - 1), ' ');
        line.append("]");
    }
    line += tail;
    // Keeps the line at least one column short of the terminal width.
    if (static_cast<int>(line.size()) > width - 1) line.resize(static_cast<std::size_t>(width - 1));
    return line;
}

void ProgressReport::drawLocked() {
    if (!terminal_) return;
    const std::string line = barLine(done_, total_, std::chrono::steady_clock::now() - start_,
                                     unit_, terminalWidth(out_));
    // '\r' goes back to the line start and ESC[K erases to its end, so a shorter line leaves
    // nothing of the previous one.
    std::fprintf(out_, "\r\033[K%s", line.c_str());
    std::fflush(out_);
    drawn_ = true;
}

void ProgressReport::finished(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (terminal_) {
        drawLocked();
    } else if (plainLines_) {
        // The plain line reads like "3/40 name".
        std::fprintf(out_, "%lld/%lld %s\n", done_, total_, name.c_str());
        std::fflush(out_);
    }
}

void ProgressReport::message(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The bar is erased, the message takes its line, and the bar is drawn again below it.
    if (drawn_) std::fprintf(out_, "\r\033[K");
    std::fprintf(out_, "%s\n", text.c_str());
    if (drawn_) drawLocked();
    std::fflush(out_);
}

void ProgressReport::redraw() {
    std::lock_guard<std::mutex> lock(mutex_);
    drawLocked();
}

void ProgressReport::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drawn_) {
        std::fprintf(out_, "\n");
        std::fflush(out_);
        drawn_ = false;
        // With terminal_ false, later drawLocked calls return at once, so nothing overwrites the
        // finished line.
        terminal_ = false;
    }
}

}  // namespace pindle::batch

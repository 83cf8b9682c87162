// How far a pindle-batch run is: on a terminal one line redrawn in place (done/total, a bar,
// the rate and the time left); elsewhere (a log, a pipe) one plain line per item finished.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace pindle::batch {

class ProgressReport {
  public:
    // `unit`: what is counted, plural ("pictures", "frames"). `terminal`: draw the bar (as
    // when `out` is a terminal); `plainLines`: without a terminal, a line per item.
    ProgressReport(std::FILE* out, long long total, std::string unit, bool terminal,
                   bool plainLines = true);
    // Whether `out` is a terminal.
    static bool isTerminal(std::FILE* out);

    // An item finished (`name` for the plain line). Thread-safe.
    void finished(const std::string& name);
    // A message of its own line, drawn above the bar. Thread-safe.
    void message(const std::string& text);
    // Redraws the bar (the time left changes while nothing finishes).
    void redraw();
    // Ends the bar's line.
    void close();

    // The bar's line as drawn at `done` of `total` after `elapsed`, at most `width`
    // characters: "12/40 [=====>      ] 3.1 pictures/s, 0:09 left".
    static std::string barLine(long long done, long long total,
                               std::chrono::duration<double> elapsed, const std::string& unit,
                               int width);

  private:
    void drawLocked();

    std::FILE* out_;
    long long total_;
    long long done_ = 0;
    std::string unit_;
    bool terminal_;
    bool plainLines_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
};

}  // namespace pindle::batch

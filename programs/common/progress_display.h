// progress_display - how far a long run has come, on a terminal only, and only once it has run a while.
// SPDX-License-Identifier: Zlib
//
// A run over about a second shows its name and percentage on one line of standard error, redrawn
// in place with a carriage return at most a few times a second, and wiped when the work ends, so
// that what the program prints otherwise is left exactly as it would be. A pipe, a log file or a
// test's captured output never receive any of it: the display is off unless standard error is a
// terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace crunch {

// Whether standard error is a terminal.
[[nodiscard]] bool standardErrorIsTerminal();

class ProgressDisplay {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds quietTime{1000};  // a run this short shows nothing
    static constexpr std::chrono::milliseconds redrawTime{200};  // at most one redraw this often

    // Shows label's progress on out when enabled; the run starts now (by clock).
    ProgressDisplay(std::string label, bool enabled, std::ostream& out,
                    Clock clock = std::chrono::steady_clock::now);
    // Wipes the line if anything is shown.
    ~ProgressDisplay() { finish(); }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // done of total steps; shown only once the quiet time has passed, redrawn when the
    // percentage changed and the redraw time has passed.
    void update(std::uint64_t done, std::uint64_t total);
    // Wipes the line if anything was shown, leaving the cursor where the first line began.
    void finish();

private:
    std::string label;
    bool enabled;
    std::ostream& out;
    Clock now;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    int shownPercent = -1;        // -1: nothing on the line
    std::size_t shownLength = 0;  // the characters now on the line
};

} // namespace crunch

// progress_display - how far a long run has come, on a terminal only, and only once it has run a while.
// SPDX-License-Identifier: Zlib
#include "progress_display.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace crunch {

bool standardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

ProgressDisplay::ProgressDisplay(std::string name, bool show, std::ostream& stream, Clock clock)
    : label(std::move(name)), enabled(show), out(stream), now(std::move(clock)), start(now())
{
}

void ProgressDisplay::update(std::uint64_t done, std::uint64_t total)
{
    if (!enabled || total == 0) {
        return;
    }
    const auto at = now();
    if (at - start < quietTime || (shownPercent >= 0 && at - lastDrawn < redrawTime)) {
        return;
    }
    const int percent = static_cast<int>(std::min(done, total) * 100 / total);
    if (percent == shownPercent) {
        return;
    }
    // The percentage only grows, so each line covers the one before it.
    const std::string line = label + ": " + std::to_string(percent) + "%";
    out << '\r' << line << std::flush;
    shownPercent = percent;
    shownLength = line.size();
    lastDrawn = at;
}

void ProgressDisplay::finish()
{
    if (shownPercent < 0) {
        return;
    }
    out << '\r' << std::string(shownLength, ' ') << '\r' << std::flush;
    shownPercent = -1;
    shownLength = 0;
}

} // namespace crunch

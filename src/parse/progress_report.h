// progress_report - how the parsers tell crunch()'s caller how far they have come, at a small cost per step.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"

#include <cstdint>
#include <limits>

namespace crunch {

class ProgressReport {
public:
    // Reports to sink (which may be empty) a piece of work of total steps.
    ProgressReport(const ProgressSink& progressSink, std::uint64_t totalSteps)
        : sink(progressSink), total(totalSteps), next(progressSink ? 0 : never)
    {
    }

    // Done steps so far, from any loop that moves forward: passed on only every stride steps, so
    // that a call per input position costs one compare.
    void at(std::uint64_t done)
    {
        if (done >= next) [[unlikely]] {
            sink(done, total);
            next = done + stride;
        }
    }
    // The whole piece of work is done.
    void finish()
    {
        if (sink) {
            sink(total, total);
        }
    }

private:
    static constexpr std::uint64_t stride = 64 * 1024;
    static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

    const ProgressSink& sink;
    std::uint64_t total;
    std::uint64_t next;
};

} // namespace crunch

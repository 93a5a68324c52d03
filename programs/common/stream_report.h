// stream_report - the lines --stats prints about a stream, the same in both programs.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"

#include <ostream>

namespace crunch {

// Each line ends in a line end, flushed with it, as every line the programs print.
inline void printStreamStats(std::ostream& out, const StreamStats& stats)
{
    out << "Stream size:" << stats.streamBytes << std::endl
        << "Literals:" << stats.literals << std::endl
        << "Matches:" << stats.matches << std::endl
        << "Repeats:" << stats.repeats << std::endl
        << "In-place gap:" << stats.inPlaceGap << std::endl;
}

} // namespace crunch

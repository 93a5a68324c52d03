// edge_streams - hand-written streams that reach each corner of the format, with their output.
// SPDX-License-Identifier: Zlib
//
// Written token by token with the test stream builder (independent of the production writer)
// beside a byte-by-byte model of the output, so that the expected bytes do not come from any
// decoder. The cases:
//   distance-D      a match at each distance 1, 2, 127, 128, 129, 2046, 2047, 2048 (the last two
//                   only reachable through the long form, which the cruncher never writes there)
//   long-offset-0   a long form whose offset works out to 0, an ordinary match at distance 1
//   length-L-...    matches of lengths 2, 3, 255, 256, 257, short and long
//   run-40000       40000 equal bytes: one literal and the widest gamma that fits in memory
//   repeat-lengths  a repeat of every length 2..40 in turn
//   KIND-at-bit-P   each token kind (literal, short match, long match, repeat, end marker)
//                   starting at each bit position P of a flag byte, so that a flag byte fetched
//                   in the middle of a token is covered everywhere; end-marker-at-bit-7 leaves
//                   the marker's closing zero bit alone in the last flag byte
#pragma once

#include "target_cases.h"

#include <vector>

namespace crunch::targets {

[[nodiscard]] std::vector<TargetCase> edgeCases();

} // namespace crunch::targets

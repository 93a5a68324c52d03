// lookahead_parse - the default parse: the depth-limited lookahead search from position to position.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch_writer.h"
#include "parse_search.h"

#include <cstdint>
#include <span>

namespace crunch {

class LookaheadParse {
public:
    // Writes the tokens the lookahead search chooses for the whole input and returns their total
    // cost in bits (the end marker is not included): the stream the cruncher has always written.
    // Needs four bytes per input byte besides the input; std::bad_alloc when they are not there.
    [[nodiscard]] std::int64_t crunch(std::span<const std::uint8_t> input, CrunchWriter& writer);

private:
    // Writes the tokens from the search root down to result (the node searchFrom returned).
    static void emitPath(const SearchNode* result, CrunchWriter& writer);

    ParseSearch search;
};

} // namespace crunch

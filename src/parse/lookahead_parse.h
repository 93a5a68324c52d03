// lookahead_parse - the default parse: the depth-limited lookahead search from position to position.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"
#include "crunch_writer.h"
#include "match_finder.h"
#include "parse_search.h"

#include <cstdint>
#include <span>

namespace crunch {

// A parser: takes the input and a match finder, hands tokens to the writer. Its peer is
// OptimalParse, with the same shape.
class LookaheadParse {
public:
    // The answers this parse needs from its match finder: the longest match alone.
    static constexpr MatchForms matchForms = MatchForms::LongOnly;

    // Writes the tokens the lookahead search chooses for the whole input and returns their total
    // cost in bits (the end marker is not included): the stream the cruncher has always written.
    // finder gives at least matchForms. Needs four bytes per input byte besides the input;
    // std::bad_alloc when they are not there.
    // progress hears of the finder's pass and the search as two halves of the work.
    [[nodiscard]] std::int64_t parse(std::span<const std::uint8_t> input, MatchFinder& finder, CrunchWriter& writer,
                                     const ProgressSink& progress = {});

private:
    // Writes the tokens from the search root down to result (the node searchFrom returned).
    static void emitPath(const SearchNode* result, CrunchWriter& writer);

    ParseSearch search;
};

} // namespace crunch

// optimal_parse - the smallest stream the format allows, by shortest path over all token choices.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"
#include "crunch_writer.h"
#include "match_finder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace crunch {

// A parser: takes the input and a match finder, hands tokens to the writer. Its peer is
// LookaheadParse, with the same shape.
class OptimalParse {
public:
    // The answers this parse needs from its match finder: the short-form match as well.
    static constexpr MatchForms matchForms = MatchForms::LongAndShort;

    // Writes the tokens of a cheapest parse of input and returns their total cost in bits (the
    // end marker is not included). finder must give matchForms. Deterministic: the same input
    // always gives the same tokens. Needs four bytes per input byte besides the input;
    // std::bad_alloc when they are not there.
    // progress hears of the finder's pass, which is nearly all of the work.
    [[nodiscard]] std::int64_t parse(std::span<const std::uint8_t> input, MatchFinder& finder, CrunchWriter& writer,
                                     const ProgressSink& progress = {});

private:
    void choose(std::int32_t position, const PositionMatch& match);
    void relax(std::int32_t position, std::int32_t distance, std::int32_t length);
    [[nodiscard]] std::int64_t& restCost(std::int64_t position);
    [[nodiscard]] std::int64_t emitChosen(std::span<const std::uint8_t> input, CrunchWriter& writer) const;

    // The first token of a cheapest coding of the rest of the input from each position; no
    // match (length 0) is a literal.
    std::vector<Match> chosen;
    std::vector<std::int64_t> costs;  // ring of the cheapest rest costs of the next positions
    std::int64_t bestCost = 0;        // the candidate being formed for the current position
    Match best;
};

} // namespace crunch

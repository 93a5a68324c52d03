// optimal_parse - the smallest stream the format allows, by shortest path over all token choices.
// SPDX-License-Identifier: Zlib
//
// What is computed. Let C(p) be the fewest bits that code input[p..n) given everything before p
// as history, C(n) = 0. From p the choices are a literal (9 bits, then C(p + 1)) or a match of
// any length l from 2 up to what some distance 1..2046 reaches, costing 9 (distance <= 128) or
// 13 bits plus the gamma length of l - 2, then C(p + l). C(0) is the smallest token stream the
// format allows, and the first token chosen at every p gives the parse.
//
// Why a few candidates per position are enough. C never increases with p: a first token
// (d, l) from p with l >= 3 leaves (d, l - 1) from p + 1 at no greater cost and the same rest,
// and a first match of length 2 from p costs more than a literal from p + 1 followed by the same
// rest. The gamma length is constant on each length class [2^k + 1, 2^(k+1)], so within a class
// the farthest reachable length is never worse than a shorter one. Every length up to the
// longest short-distance match is available at the short cost (a prefix of a match is a match
// at the same distance); lengths beyond it, up to the longest match overall, exist only at
// distances above 128 and so cost the long form, at the overall distance. That leaves, per
// position, the literal, one short candidate per class up to the short length and one long
// candidate per class above it: with sixteen length classes, at most 33 candidates.
//
// How. The match finder walks the input backwards, which is the order the recurrence needs;
// C(p + l) for l <= 65535 lives in a ring of 65536 costs. The chosen first token is kept per
// position (length 0 for a literal), then a forward walk from 0 writes the parse. Ties go to
// the candidate considered last (long after short, longer after shorter), which keeps the
// token count down. Costs are 64-bit: inputs may be close to 2^31 bytes.
//
// Cost: time O(n) beyond the match finder, with at most 33 candidates per position; memory
// four bytes per input byte for the chosen tokens plus a fixed 512 KiB ring.
#include "optimal_parse.h"

#include "progress_report.h"
#include "stream_format.h"

#include <algorithm>

namespace crunch {

namespace {
// Covers every target p + l with l <= maxMatchLength without overwriting C(p + 1..p + 65535).
constexpr std::int64_t costRingSize = 1 << 16;
static_assert(costRingSize > maxMatchLength);
}

std::int64_t OptimalParse::parse(std::span<const std::uint8_t> input, MatchFinder& finder, CrunchWriter& writer,
                                 const ProgressSink& progress)
{
    chosen.assign(input.size(), Match{});
    costs.assign(static_cast<std::size_t>(costRingSize), 0);
    restCost(static_cast<std::int64_t>(input.size())) = 0;
    ProgressReport report(progress, input.size());
    const auto size = static_cast<std::int32_t>(input.size());
    finder.scanBackward(input, [this, &report, size](std::int32_t position, const PositionMatch& match) {
        choose(position, match);
        report.at(static_cast<std::uint64_t>(size - position));
    });
    const std::int64_t bits = emitChosen(input, writer);
    report.finish();
    chosen = {};
    costs = {};
    return bits;
}

void OptimalParse::choose(std::int32_t position, const PositionMatch& match)
{
    best = Match{};
    bestCost = literalCostBits + restCost(position + 1);
    // Class tops are 2, 4, 8, ..., 65536; the class below top starts at top / 2 + 1 (2 for top 2).
    const std::int32_t shortLength = match.shortForm.length;
    for (std::int32_t top = 2; top / 2 + 1 <= shortLength; top *= 2) {
        relax(position, match.shortForm.distance, std::min(top, shortLength));
    }
    const std::int32_t longLength = match.longest.length;
    if (longLength > shortLength) {
        for (std::int32_t top = 2; top / 2 + 1 <= longLength; top *= 2) {
            if (top > shortLength) {
                relax(position, match.longest.distance, std::min(top, longLength));
            }
        }
    }
    chosen[static_cast<std::size_t>(position)] = best;
    restCost(position) = bestCost;
}

void OptimalParse::relax(std::int32_t position, std::int32_t distance, std::int32_t length)
{
    const std::int64_t cost =
        matchCostBits(distance, length) + restCost(static_cast<std::int64_t>(position) + length);
    if (cost <= bestCost) {
        bestCost = cost;
        best = Match{static_cast<std::uint16_t>(distance), static_cast<std::uint16_t>(length)};
    }
}

std::int64_t& OptimalParse::restCost(std::int64_t position)
{
    return costs[static_cast<std::size_t>(position & (costRingSize - 1))];
}

std::int64_t OptimalParse::emitChosen(std::span<const std::uint8_t> input, CrunchWriter& writer) const
{
    std::int64_t bits = 0;
    const auto size = static_cast<std::int64_t>(input.size());
    std::int64_t position = 0;
    while (position < size) {
        const Match token = chosen[static_cast<std::size_t>(position)];
        if (token.length == 0) {
            writer.emitLiteral(input[static_cast<std::size_t>(position)]);
            bits += literalCostBits;
            position += 1;
        } else {
            writer.emitMatch(token.distance, token.length);
            bits += matchCostBits(token.distance, token.length);
            position += token.length;
        }
    }
    return bits;
}

} // namespace crunch

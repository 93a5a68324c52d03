// match_finder - the longest match at every position of an input, for both offset forms.
// SPDX-License-Identifier: Zlib
//
// Two exact methods, each fast where the other is slow. The pair matcher walks the earlier
// positions that share a position's two bytes, and inside a match it needs one comparison; its
// cost grows with how many positions share pairs. The diagonal counters update one count per
// distance at every position, the same cost whatever the data. The scan uses the pairs while the
// work they take stays small, and the counters through stretches where it does not (small
// alphabets, or long stretches where every pair recurs), going back once the pairs are few again
// or the matches have carried forward for a long stretch (inside runs and periodic stretches,
// where the pairs cost one comparison a position however many positions share pairs).
// Switching to the pairs is free, since they need only the answer at the position before.
// Switching to the counters restarts them just above where they are needed and replays the
// positions from there: the pairs' last answer says how far the longest match there reaches, so
// counts started at its last byte are exact (a count that reaches the length cap is exact
// whatever lies beyond it).
//
// Why the work per position is bounded. A pair walk that costs more than the switching threshold
// turns the finder to the counters at once. Every candidate it compared in full was compared over
// no more than the longest match L it found, so it cost at most maxDistance * (1 + L / 8) steps;
// the replay that follows takes L positions (at least one), and the counters then stay for at
// least as many positions before the pairs may take over again. So every expensive walk and every replay is
// paid for by counted positions that follow it, each of which costs one counter update per
// distance; and a walk below the threshold is bounded by the threshold itself.
#include "match_finder.h"

#include "equal_length.h"
#include "stream_format.h"

#include <algorithm>

namespace crunch {

namespace {
// Work (candidates visited plus words compared) per position, averaged over about the last
// workAveraging positions, past which the counters are the cheaper.
constexpr std::int32_t countersAbove = 40;
constexpr std::int32_t workAveraging = 64;
// Back to the pairs after quietNeeded counted positions with no more than pairsBelow earlier
// positions sharing their pair, uninterrupted by one with more than heavyPairs.
constexpr std::int32_t pairsBelow = 32;
constexpr std::int32_t heavyPairs = 48;
constexpr std::int32_t quietNeeded = 32;
// Or after carriedNeeded counted positions in a row where the match carries forward, as inside
// runs and periodic stretches, where the pairs need one comparison a position.
constexpr std::int32_t carriedNeeded = 1024;
} // namespace

PositionMatch MatchFinder::directMatch(std::span<const std::uint8_t> input, std::int32_t position)
{
    PositionMatch found;
    const auto size = static_cast<std::int32_t>(input.size());
    const std::int32_t limit = std::min(size - position, maxMatchLength);
    const std::uint8_t* here = input.data() + position;
    for (std::int32_t distance = 1; distance <= maxDistance && distance <= position; ++distance) {
        std::int32_t words = 0;
        const std::int32_t equal = equalLength(here - distance, here, 0, limit, words);
        if (equal < minMatchLength) {
            continue;
        }
        // Strictly longer only: the scan runs outwards, so the nearest of equals stays.
        const Match match{static_cast<std::uint16_t>(distance), static_cast<std::uint16_t>(equal)};
        if (equal > found.longest.length) {
            found.longest = match;
        }
        if (distance <= maxShortDistance && equal > found.shortForm.length) {
            found.shortForm = match;
        }
    }
    return found;
}

MatchScan::MatchScan(std::span<const std::uint8_t> input, const CounterKernel& kernel, MatchMethod matchMethod,
                     MatchForms forms)
    : size(static_cast<std::int32_t>(input.size())), method(matchMethod), longOnly(forms == MatchForms::LongOnly),
      pairs(input, forms), counters(input, kernel), countersActive(matchMethod == MatchMethod::Counters)
{
}

PositionMatch MatchScan::next(std::int32_t position)
{
    if (countersActive) {
        if (method == MatchMethod::Adaptive) {
            if (!pairs.morePairsThan(position, pairsBelow)) {
                ++quietRun;
            } else if (pairs.morePairsThan(position, heavyPairs)) {
                quietRun = 0;
            }
            carriedRun = pairs.carriesForward(position, following) ? carriedRun + 1 : 0;
            stayLeft = std::max(0, stayLeft - 1);
        }
        following = counters.advance(position);
        if (longOnly) {
            following.shortForm = {};
        }
        if ((quietRun >= quietNeeded || carriedRun >= carriedNeeded) && stayLeft == 0) {
            countersActive = false;
            averageWork = 0;
        }
        return following;
    }
    following = pairs.matchAt(position, following);
    if (method == MatchMethod::Adaptive) {
        averageWork += pairs.lastWork() - averageWork / workAveraging;
        if (averageWork > countersAbove * workAveraging && position > 0) {
            startCounters(position - 1);
        }
    }
    return following;
}

// Makes the counters exact at position + 1, whose answer is following, ready to advance to
// position. Counts started at top count at most top - position equal bytes from position + 1,
// which is exact for every distance as long as no match there is longer: so top is the last
// byte of the longest match (taken as 1 byte long when shorter, since the counts of single
// equal bytes are kept too, though never reported). A match at the cap needs nothing beyond it.
void MatchScan::startCounters(std::int32_t position)
{
    countersActive = true;
    quietRun = 0;
    carriedRun = 0;
    const std::int32_t longest = std::max<std::int32_t>(following.longest.length, 1);
    const std::int32_t top = std::min(size - 1, position + longest);
    counters.restart();
    for (std::int32_t at = top; at > position; --at) {
        static_cast<void>(counters.advance(at));
    }
    stayLeft = top - position;
}

} // namespace crunch

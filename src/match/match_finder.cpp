// match_finder - the longest match at every position of an input, for both offset forms.
//
// Two exact methods, each fast where the other is slow. The pair matcher walks the earlier
// positions that share a position's two bytes, and inside a match it needs one comparison; its
// cost grows with how many positions share pairs. The diagonal counters update one count per
// distance at every position, the same cost whatever the data. The scan uses the pairs while the
// work they take stays small, and the counters through stretches where it does not (small
// alphabets, or long stretches where every pair recurs), going back once the pairs are few again.
// Switching to the pairs is free, since they need only the answer at the position before;
// switching to the counters restarts them a little further up and replays the positions from
// there, which makes every count exact once no match reaches the restart point.
#include "match_finder.h"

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
// The counters restart this many positions above where they are needed, and four times as far
// while a match there reaches the restart point.
constexpr std::int32_t firstWarmUp = 32;
constexpr std::int32_t warmUpGrowth = 4;
} // namespace

PositionMatch MatchFinder::directMatch(std::span<const std::uint8_t> input, std::int32_t position)
{
    PositionMatch found;
    const auto size = static_cast<std::int32_t>(input.size());
    const std::int32_t limit = std::min(size - position, maxMatchLength);
    for (std::int32_t distance = 1; distance <= maxDistance && distance <= position; ++distance) {
        const std::uint8_t* from = input.data() + position - distance;
        const std::uint8_t* here = input.data() + position;
        std::int32_t equal = 0;
        while (equal < limit && from[equal] == here[equal]) {
            ++equal;
        }
        if (equal < minMatchLength) {
            continue;
        }
        if (equal > found.length) {
            found.length = static_cast<std::uint16_t>(equal);
            found.distance = static_cast<std::uint16_t>(distance);
        }
        if (distance <= maxShortDistance && equal > found.shortLength) {
            found.shortLength = static_cast<std::uint16_t>(equal);
            found.shortDistance = static_cast<std::uint16_t>(distance);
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
        }
        following = counters.advance(position);
        if (longOnly) {
            following.shortLength = 0;
            following.shortDistance = 0;
        }
        if (quietRun >= quietNeeded) {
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

// Makes the counters exact at position + 1, ready to advance to position.
void MatchScan::startCounters(std::int32_t position)
{
    countersActive = true;
    quietRun = 0;
    for (std::int32_t warmUp = firstWarmUp;; warmUp *= warmUpGrowth) {
        const std::int32_t top = std::min(size - 1, position + warmUp);
        counters.restart();
        for (std::int32_t at = top; at > position; --at) {
            static_cast<void>(counters.advance(at));
        }
        // Past the end of the input the counts are exact anyway.
        if (top == size - 1 || counters.greatestCount() < top - position) {
            return;
        }
    }
}

} // namespace crunch

// pair_matcher - the longest matches at a position, from the earlier positions sharing its pair.
// SPDX-License-Identifier: Zlib
//
// A match of two bytes or more starts where the same two bytes start, so the longest match at p
// is the longest over the earlier positions within reach that share p's pair (pair_index lists
// them nearest first). Two facts make that cheap where few positions share a pair:
// - Positions are taken from the end backwards, and the answer at p + 1 is known. If its match
//   (length L, distance d) also holds one byte earlier, in[p] == in[p - d], the answer at p is
//   (L + 1, d): a longer one at p would need a match longer than L at p + 1, and an equal one at
//   a nearer distance would need an equal one nearer at p + 1, neither of which exists. That
//   holds at the length cap M too, where the answer stays (M, d): a nearer e < d reaching M
//   from p would make in[p + 1 .. p + M) a string of periods e and d, so of period gcd(e, d)
//   (its length M - 1 passes e + d), and then gcd(e, d) < d would reach M from p + 1 already.
//   The same holds for the short-form answer. So inside a match, runs and periods included, a
//   position costs a single comparison, however long the match.
// - Walking the candidates nearest first, a candidate can only be longer than the longest so far
//   if it agrees one byte past that length, which one comparison tells; only those are compared
//   in full, eight bytes at a time. Strictly longer replaces, so the nearest of equals stays, and
//   once the length reaches the end of the input or maxMatchLength nothing can be longer.
// The result is exactly the direct scan's. Cost: one comparison inside matches; elsewhere one step
// per candidate plus the full comparisons, which is why the finder turns to the counters where
// many positions share pairs (small alphabets, long periodic stretches).
#include "pair_matcher.h"

#include "equal_length.h"
#include "stream_format.h"

#include <algorithm>

namespace crunch {

namespace {

// Whether the match at position + 1 also holds from position, at here.
bool matchExtendsBack(const Match& match, const std::uint8_t* here, std::int32_t position)
{
    return match.length >= minMatchLength && match.distance <= position && here[0] == here[-match.distance];
}

// The match one byte longer than match, within the cap.
Match extended(const Match& match)
{
    return {match.distance, static_cast<std::uint16_t>(std::min<std::int32_t>(match.length + 1, maxMatchLength))};
}

} // namespace

PairMatcher::PairMatcher(std::span<const std::uint8_t> input, MatchForms forms)
    : bytes(input), pairs(input), withShortForm(forms == MatchForms::LongAndShort)
{
}

PositionMatch PairMatcher::matchAt(std::int32_t position, const PositionMatch& following)
{
    PositionMatch found;
    work = 0;
    if (position >= pairs.pairPositions()) {
        return found;
    }
    const std::uint8_t* here = bytes.data() + position;
    const bool longExtends = matchExtendsBack(following.longest, here, position);
    const bool shortExtends = !withShortForm || matchExtendsBack(following.shortForm, here, position);
    if (longExtends) {
        found.longest = extended(following.longest);
    }
    if (shortExtends && withShortForm) {
        found.shortForm = extended(following.shortForm);
    }
    if ((longExtends && shortExtends) || pairs.nearestPosition(position) < position - maxDistance) {
        return found;
    }

    const std::int32_t limit = std::min(static_cast<std::int32_t>(bytes.size()) - position, maxMatchLength);
    const std::int32_t* entry = pairs.nearestBefore(position);
    // Length 1 at first: every candidate shares the pair, so only two bytes or more count.
    Match longest{0, 1};
    bool atLimit = false;
    if (!shortExtends) {
        atLimit = walk(entry, position, position - maxShortDistance, limit, longest);
        if (longest.length >= minMatchLength) {
            found.shortForm = longest;
        }
    } else if (withShortForm) {
        // The short-form answer is the longest over the short distances; only farther ones can
        // beat it.
        longest = found.shortForm;
        atLimit = longest.length == limit;
        while (*entry >= position - maxShortDistance) {
            --entry;
        }
    }
    if (longExtends) {
        return found;
    }
    if (!atLimit) {
        static_cast<void>(walk(entry, position, position - maxDistance, limit, longest));
    }
    if (longest.length >= minMatchLength) {
        found.longest = longest;
    }
    return found;
}

// Visits the candidates from entry down to the first one below reach, keeping the longest, and
// returns true as soon as it reaches limit (entry is then left anywhere). The walk works on local
// copies, so that the entry and the work count are not stored back at every step.
bool PairMatcher::walk(const std::int32_t*& entry, std::int32_t position, std::int32_t reach, std::int32_t limit,
                       Match& longest)
{
    const std::uint8_t* here = bytes.data() + position;
    const std::int32_t* candidate = entry;
    Match best = longest;
    std::int32_t steps = 0;
    bool reachedLimit = false;
    for (; *candidate >= reach; --candidate) {
        ++steps;
        const std::uint8_t* earlier = bytes.data() + *candidate;
        if (earlier[best.length] != here[best.length]) {
            continue;
        }
        std::int32_t words = 0;
        const std::int32_t length = equalLength(earlier, here, minMatchLength, limit, words);
        steps += words;
        if (length > best.length) {
            best = {static_cast<std::uint16_t>(position - *candidate), static_cast<std::uint16_t>(length)};
            if (length == limit) {
                reachedLimit = true;
                break;
            }
        }
    }
    entry = candidate;
    longest = best;
    work += steps;
    return reachedLimit;
}

bool PairMatcher::carriesForward(std::int32_t position, const PositionMatch& following) const
{
    return matchExtendsBack(following.longest, bytes.data() + position, position);
}

bool PairMatcher::morePairsThan(std::int32_t position, std::int32_t count)
{
    return position < pairs.pairPositions() && pairs.moreThan(pairs.nearestBefore(position), position, count);
}

} // namespace crunch

// pair_matcher - the longest matches at a position, from the earlier positions sharing its pair.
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

#include "stream_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace crunch {

namespace {

// Whether the match (length, distance) at position + 1 also holds from position, at here.
bool matchExtendsBack(std::uint16_t length, std::uint16_t distance, const std::uint8_t* here, std::int32_t position)
{
    return length >= minMatchLength && distance <= position && here[0] == here[-distance];
}

// The length of a match one byte longer than length, within the cap.
std::uint16_t extendedLength(std::uint16_t length)
{
    return static_cast<std::uint16_t>(std::min<std::int32_t>(length + 1, maxMatchLength));
}

std::uint64_t loadWord(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Index of the first differing byte of two unequal words as loaded from memory.
std::int32_t firstDifferentByte(std::uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little) {
        return std::countr_zero(difference) / 8;
    } else {
        return std::countl_zero(difference) / 8;
    }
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
    const bool longExtends = matchExtendsBack(following.length, following.distance, here, position);
    const bool shortExtends =
        !withShortForm || matchExtendsBack(following.shortLength, following.shortDistance, here, position);
    if (longExtends) {
        found.length = extendedLength(following.length);
        found.distance = following.distance;
    }
    if (shortExtends && withShortForm) {
        found.shortLength = extendedLength(following.shortLength);
        found.shortDistance = following.shortDistance;
    }
    if ((longExtends && shortExtends) || pairs.nearestPosition(position) < position - maxDistance) {
        return found;
    }

    const std::int32_t limit = std::min(static_cast<std::int32_t>(bytes.size()) - position, maxMatchLength);
    const std::int32_t* entry = pairs.nearestBefore(position);
    Longest longest{1, 0};
    bool atLimit = false;
    if (!shortExtends) {
        atLimit = walk(entry, position, position - maxShortDistance, limit, longest);
        if (longest.length >= minMatchLength) {
            found.shortLength = static_cast<std::uint16_t>(longest.length);
            found.shortDistance = static_cast<std::uint16_t>(longest.distance);
        }
    } else if (withShortForm) {
        // The short-form answer is the longest over the short distances; only farther ones can
        // beat it.
        longest = {found.shortLength, found.shortDistance};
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
        found.length = static_cast<std::uint16_t>(longest.length);
        found.distance = static_cast<std::uint16_t>(longest.distance);
    }
    return found;
}

// Visits the candidates from entry down to the first one below reach, keeping the longest, and
// returns true as soon as it reaches limit (entry is then left anywhere). The walk works on local
// copies, so that the entry and the work count are not stored back at every step.
bool PairMatcher::walk(const std::int32_t*& entry, std::int32_t position, std::int32_t reach, std::int32_t limit,
                       Longest& longest)
{
    const std::uint8_t* here = bytes.data() + position;
    const std::int32_t* candidate = entry;
    Longest best = longest;
    std::int32_t steps = 0;
    bool reachedLimit = false;
    for (; *candidate >= reach; --candidate) {
        ++steps;
        const std::uint8_t* earlier = bytes.data() + *candidate;
        if (earlier[best.length] != here[best.length]) {
            continue;
        }
        std::int32_t words = 0;
        const std::int32_t length = equalFrom(earlier, here, limit, words);
        steps += words;
        if (length > best.length) {
            best = {length, position - *candidate};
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

// The count of equal bytes from earlier and here on, up to limit; the pair is known to be equal.
// Adds the words compared to words.
std::int32_t PairMatcher::equalFrom(const std::uint8_t* earlier, const std::uint8_t* here, std::int32_t limit,
                                    std::int32_t& words)
{
    std::int32_t equal = minMatchLength;
    for (; equal + 8 <= limit; equal += 8) {
        ++words;
        const std::uint64_t difference = loadWord(earlier + equal) ^ loadWord(here + equal);
        if (difference != 0) {
            return equal + firstDifferentByte(difference);
        }
    }
    while (equal < limit && earlier[equal] == here[equal]) {
        ++equal;
    }
    return equal;
}

bool PairMatcher::morePairsThan(std::int32_t position, std::int32_t count)
{
    return position < pairs.pairPositions() && pairs.moreThan(pairs.nearestBefore(position), position, count);
}

} // namespace crunch

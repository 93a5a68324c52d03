// match_finder - the longest match at every position of an input, for both offset forms.
// SPDX-License-Identifier: Zlib
#pragma once

#include "diagonal_counters.h"
#include "pair_matcher.h"
#include "position_match.h"

#include <cstdint>
#include <span>

namespace crunch {

// How the longest matches are found. Pairs asks the earlier positions that share the two bytes
// at each position (cheap where few do), Counters keeps one count per distance (the same cost
// everywhere), Adaptive uses the pairs and turns to the counters where many positions share
// pairs. All give identical answers.
enum class MatchMethod { Adaptive, Pairs, Counters };

class MatchFinder {
public:
    // kernel: how the counters are updated, whenever they are used; it must be available on
    // this machine. With MatchForms::LongOnly the short-form answers are left 0, which saves work.
    explicit MatchFinder(const CounterKernel& matchKernel = fastestKernel(),
                         MatchMethod matchMethod = MatchMethod::Adaptive,
                         MatchForms matchForms = MatchForms::LongAndShort)
        : kernel(&matchKernel), method(matchMethod), forms(matchForms)
    {
    }

    // Calls visit(position, const PositionMatch&) for every position of input, from the last
    // down to 0. Walking backwards lets each answer build on the one after it.
    template <typename Visit>
    void scanBackward(std::span<const std::uint8_t> input, Visit&& visit);

    // The plain method, by direct comparison at every distance: the reference for the tests, and
    // the lookahead search's own answer when it has no table.
    [[nodiscard]] static PositionMatch directMatch(std::span<const std::uint8_t> input, std::int32_t position);

private:
    const CounterKernel* kernel;
    MatchMethod method;
    MatchForms forms;
};

// The state of one backward scan.
class MatchScan {
public:
    // Binds input and kernel (owned by the caller, which keeps them alive).
    MatchScan(std::span<const std::uint8_t> input, const CounterKernel& kernel, MatchMethod method, MatchForms forms);

    // The longest matches at position: the last position first, then one less at every call.
    [[nodiscard]] PositionMatch next(std::int32_t position);

private:
    void startCounters(std::int32_t position);

    std::int32_t size;
    MatchMethod method;
    bool longOnly;
    PairMatcher pairs;
    DiagonalCounters counters;
    bool countersActive;
    std::int32_t quietRun = 0;     // counted positions since the last with many pairs
    std::int32_t stayLeft = 0;     // counted positions still owed for the last replay
    std::int32_t carriedRun = 0;   // counted positions since the last the pairs could not carry
    std::int32_t averageWork = 0;  // the pair matcher's recent work, times workAveraging
    PositionMatch following;       // the answer at the position after the current one
};

template <typename Visit>
void MatchFinder::scanBackward(std::span<const std::uint8_t> input, Visit&& visit)
{
    MatchScan scan(input, *kernel, method, forms);
    for (auto position = static_cast<std::int32_t>(input.size()) - 1; position >= 0; --position) {
        visit(position, scan.next(position));
    }
}

} // namespace crunch

// pair_matcher - the longest matches at a position, from the earlier positions sharing its pair.
// SPDX-License-Identifier: Zlib
#pragma once

#include "pair_index.h"
#include "position_match.h"

#include <cstdint>
#include <span>

namespace crunch {

class PairMatcher {
public:
    // Binds input (owned by the caller, which keeps it alive). With MatchForms::LongOnly the
    // short-form answers are left 0.
    PairMatcher(std::span<const std::uint8_t> input, MatchForms forms);

    // The longest matches at position, given following, the longest matches at position + 1
    // (all zero at the last position). Positions are asked for from the last down to 0; a
    // position may be skipped only if it is asked for no more.
    [[nodiscard]] PositionMatch matchAt(std::int32_t position, const PositionMatch& following);

    // Whether the longest match at position + 1, following.longest, also holds from position, so
    // that matchAt finds the longest match at position with one comparison.
    [[nodiscard]] bool carriesForward(std::int32_t position, const PositionMatch& following) const;

    // What the last matchAt cost: candidates visited plus 8-byte words compared.
    [[nodiscard]] std::int32_t lastWork() const { return work; }

    // Whether more than count earlier positions within reach share the pair at position (an
    // estimate, see PairIndex::moreThan). Positions follow the same order as for matchAt.
    [[nodiscard]] bool morePairsThan(std::int32_t position, std::int32_t count);

private:
    [[nodiscard]] bool walk(const std::int32_t*& entry, std::int32_t position, std::int32_t reach, std::int32_t limit,
                            Match& longest);

    std::span<const std::uint8_t> bytes;
    PairIndex pairs;
    bool withShortForm;
    std::int32_t work = 0;
};

} // namespace crunch

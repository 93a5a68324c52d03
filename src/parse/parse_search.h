// parse_search - chooses the next tokens by exhaustive depth-limited lookahead.
// SPDX-License-Identifier: Zlib
#pragma once

#include "position_match.h"
#include "search_node.h"

#include <cstdint>

namespace crunch {

class ParseSearch {
public:
    ParseSearch();

    // Binds the input (owned by the caller) for the searches that follow.
    void setInput(const std::uint8_t* bytes, std::int32_t sizeBytes);

    // Makes the search look the longest match up in table (one entry per input position, owned
    // by the caller) instead of scanning for it. Without a table, or after setting it to null,
    // every node scans directly; both ways choose the same tokens.
    void setMatchTable(const Match* table);

    // Searches from position (0 <= position < input size) and returns the Result node, whose
    // parent chain leads back to the root through the chosen tokens. Valid until the next call.
    [[nodiscard]] SearchNode* searchFrom(std::int32_t position);

private:
    // Expands node at level NodeDepth (the root's expansion is level 1), taking pool entries from
    // next on, and returns the next free entry. The level is a template argument, so the depth
    // test of every level is settled at compile time; the entry count travels through the
    // recursion as a value rather than through the member used, so that no node waits for the
    // previous one's store to it. The members depth and used hold 0 and the final count after
    // a search. The node's position and cost come as values too, for the same reason.
    template <std::int32_t NodeDepth>
    [[nodiscard]] std::int32_t expand(SearchNode* node, std::int32_t next, std::int32_t p, std::int32_t cost);
    [[nodiscard]] Match matchAt(std::int32_t position) const;

    std::int32_t depth = 0;
    std::int32_t length = 0;
    const std::uint8_t* data = nullptr;
    SearchNode* root;
    SearchNode* best;
    std::int32_t used = 0;
    const Match* matchTable = nullptr;
};

} // namespace crunch

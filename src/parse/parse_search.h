// parse_search - chooses the next tokens by exhaustive depth-limited lookahead.
// SPDX-License-Identifier: Zlib
#pragma once

#include "position_match.h"
#include "search_node.h"

#include <cstdint>
#include <memory>

namespace crunch {

class ParseSearch {
public:
    ParseSearch();
    // The root and result pointers lead into this search's own nodes.
    ParseSearch(const ParseSearch&) = delete;
    ParseSearch& operator=(const ParseSearch&) = delete;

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
    // Expands node at level NodeDepth (the root's expansion is level 1), taking nodes from next
    // on, and returns the next free one. The level is a template argument, so the depth test of
    // every level is settled at compile time; the node count, the node's position and its cost
    // travel through the recursion as values, so that no node waits for a store by the one before.
    template <std::int32_t NodeDepth>
    [[nodiscard]] std::int32_t expand(SearchNode* node, std::int32_t next, std::int32_t p, std::int32_t cost);
    [[nodiscard]] Match matchAt(std::int32_t position) const;

    std::int32_t length = 0;
    const std::uint8_t* data = nullptr;
    const Match* matchTable = nullptr;
    // nodePoolSize nodes, owned by this search alone. Node 0 is the root, node 1 the result
    // holder; the rest are handed out in order during one search, so that a search never
    // allocates. (On the heap: the search runs measurably faster than with the nodes inside.)
    std::unique_ptr<SearchNode[]> nodes;
    SearchNode* root;
    SearchNode* best;
};

} // namespace crunch

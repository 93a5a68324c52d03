// search_node - one candidate token of the parse search tree, and how many a search needs.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace crunch {

enum class NodeKind : std::int32_t { Root = 1, Literal = 2, Match = 3, Result = 5 };

class SearchNode {
public:
    void init(SearchNode* parentNode, NodeKind nodeKind, std::int32_t costBits, std::int32_t endPosition)
    {
        parent = parentNode;
        kind = nodeKind;
        cost = costBits;
        position = endPosition;
    }
    void setMatch(std::int32_t matchDistance, std::int32_t matchLength)
    {
        distance = matchDistance;
        length = matchLength;
    }
    void setLiteral(std::uint8_t byte) { literal = byte; }

    NodeKind kind = NodeKind::Root;
    std::int32_t cost = 0;       // bits from the search root through this token
    std::int32_t position = 0;   // input offset just past this token (the start, for the root)
    std::uint8_t literal = 0;    // Literal nodes
    std::int32_t distance = 0;   // Match nodes: 1..maxDistance
    std::int32_t length = 0;     // Match nodes: minMatchLength..maxMatchLength
    SearchNode* parent = nullptr;
    SearchNode* literalChild = nullptr;
    SearchNode* matchChild = nullptr;
};

// A search looks eight tokens ahead. Eight levels of a binary tree need at most
// 2 + 4 + ... + 256 = 510 children, so with the root and the result holder 512 nodes hold every
// tree.
inline constexpr std::int32_t searchDepth = 8;
inline constexpr std::int32_t nodePoolSize = 512;

} // namespace crunch

// parse_search - chooses the next tokens by exhaustive depth-limited lookahead.
// SPDX-License-Identifier: Zlib
//
// From a position the search builds a binary tree: each node has a literal child and, when one
// exists, a child for the single longest match there (nearest among equally long ones). Every
// path of eight tokens, or shorter path that reaches the end of the input, is a candidate; the
// one that gets furthest wins, then the cheaper, then the one found first in depth-first order
// with literals explored before matches. The tree has at most 255 inner nodes and lives in the
// search's own fixed set of nodes. Without a match table each inner node scans all maxDistance
// candidate distances directly, so one search costs up to 255 * 2046 comparisons: simple and
// exact, but slow. The longest match depends on the position alone, so the lookahead parse computes it once
// per position beforehand (match_finder) and the search looks it up; the tree is the same.
#include "parse_search.h"

#include "match_finder.h"
#include "stream_format.h"

namespace crunch {

ParseSearch::ParseSearch()
    : nodes(std::make_unique<SearchNode[]>(nodePoolSize)), root(&nodes[0]), best(&nodes[1])
{
}

void ParseSearch::setInput(const std::uint8_t* bytes, std::int32_t sizeBytes)
{
    data = bytes;
    length = sizeBytes;
}

void ParseSearch::setMatchTable(const Match* table) { matchTable = table; }

SearchNode* ParseSearch::searchFrom(std::int32_t position)
{
    root->init(nullptr, NodeKind::Root, 0, position);
    best->init(nullptr, NodeKind::Result, 0, 0);
    static_cast<void>(expand<1>(root, 2, position, 0));
    return best;
}

// Inline: it runs at every inner node, and the table lookup is all it does in the fast case.
inline Match ParseSearch::matchAt(std::int32_t position) const
{
    if (matchTable == nullptr) [[unlikely]] {
        const std::span<const std::uint8_t> input(data, static_cast<std::size_t>(length));
        return MatchFinder::directMatch(input, position).longest;
    }
    return matchTable[position];
}

template <std::int32_t NodeDepth>
std::int32_t ParseSearch::expand(SearchNode* node, std::int32_t next, std::int32_t p, std::int32_t cost)
{
    if (NodeDepth > searchDepth || p == length) {
        if (p > best->position || (p == best->position && cost < best->cost)) {
            best->init(node, NodeKind::Result, cost, p);
        }
        return next;
    }
    if constexpr (NodeDepth <= searchDepth) {
        SearchNode* literal = &nodes[static_cast<std::size_t>(next++)];
        literal->init(node, NodeKind::Literal, cost + literalCostBits, p + 1);
        literal->setLiteral(data[p]);
        node->literalChild = literal;
        next = expand<NodeDepth + 1>(literal, next, p + 1, cost + literalCostBits);

        const Match match = matchAt(p);
        if (match.length >= minMatchLength) {
            SearchNode* child = &nodes[static_cast<std::size_t>(next++)];
            const std::int32_t childCost = cost + matchCostBits(match.distance, match.length);
            child->init(node, NodeKind::Match, childCost, p + match.length);
            child->setMatch(match.distance, match.length);
            node->matchChild = child;
            next = expand<NodeDepth + 1>(child, next, p + match.length, childCost);
        }
    }
    return next;
}

} // namespace crunch

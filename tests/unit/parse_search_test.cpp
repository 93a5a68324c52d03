// parse_search_test - the tokens the lookahead search chooses, read back through parent links.
// SPDX-License-Identifier: Zlib
#include "parse_search.h"
#include "search_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace crunch {
namespace {

struct Step {
    NodeKind kind;
    std::int32_t a;  // literal byte, or match distance
    std::int32_t length = 0;

    bool operator==(const Step&) const = default;
};

Step lit(char c) { return {NodeKind::Literal, static_cast<unsigned char>(c)}; }
Step match(std::int32_t distance, std::int32_t length) { return {NodeKind::Match, distance, length}; }

std::ostream& operator<<(std::ostream& out, const Step& s)
{
    if (s.kind == NodeKind::Literal) {
        return out << "L" << s.a;
    }
    return out << "M(" << s.a << "," << s.length << ")";
}

// Bytes 0..3 are QRST (values 0..3), then filler that never holds those values, with QR planted
// again at 10..11; at `distance` QRST appears once more, so the longest match from there reaches
// back exactly `distance` bytes and the only nearer one is the two-byte QR.
std::string farMatch(std::int32_t distance)
{
    std::string data;
    for (std::int32_t i = 0; i < distance; ++i) {
        data.push_back(static_cast<char>(4 + i % 250));
    }
    const std::string qrst("\x00\x01\x02\x03", 4);
    data.replace(0, 4, qrst);
    data[10] = qrst[0];
    data[11] = qrst[1];
    return data + qrst;
}

struct SearchCase {
    const char* name;
    std::string input;
    std::int32_t from;
    std::vector<Step> path;
    std::int32_t position;
    std::int32_t cost;
};

std::vector<SearchCase> searchCases()
{
    const char s = 2, t = 3;  // the bytes after QR in farMatch
    return {
        {"one byte", "a", 0, {lit('a')}, 1, 9},
        {"aaaa overlaps its own source", "aaaa", 0, {lit('a'), match(1, 3)}, 4, 21},
        {"cheaper path to the end beats the one found first", "abcabcabcabc", 0,
         {lit('a'), lit('b'), lit('c'), match(3, 9)}, 12, 43},
        {"eight tokens at most", "abcdefghijklmnopqrst", 0,
         {lit('a'), lit('b'), lit('c'), lit('d'), lit('e'), lit('f'), lit('g'), lit('h')}, 8, 72},
        {"equal position and cost: literal first where the paths part", "abaaabbbb", 0,
         {lit('a'), lit('b'), lit('a'), lit('a'), match(4, 2), match(1, 3)}, 9, 58},
        {"equal cost over a capped run: literal first", std::string(65537, 'a'), 0,
         {lit('a'), lit('a'), match(1, 65535)}, 65537, 58},
        {"run longer than 65535 is cut into matches of 65535", std::string(65600, 'a'), 0,
         {lit('a'), match(1, 65535), match(1, 64)}, 65600, 69},
        {"nearest of equally long matches", "abXabYab", 6, {match(3, 2)}, 8, 10},
        {"distance 128 is short form", farMatch(128), 128, {match(128, 4)}, 132, 12},
        {"distance 129 is long form", farMatch(129), 129, {match(129, 4)}, 133, 16},
        {"distance 2046 is used", farMatch(2046), 2046, {match(2046, 4)}, 2050, 16},
        {"distance 2047 is never used", farMatch(2047), 2047, {match(2037, 2), lit(s), lit(t)}, 2051, 32},
    };
}

std::vector<Step> pathTo(const SearchNode* result)
{
    std::vector<Step> steps;
    for (const SearchNode* node = result->parent; node != nullptr && node->kind != NodeKind::Root;
         node = node->parent) {
        steps.push_back(node->kind == NodeKind::Literal ? Step{NodeKind::Literal, node->literal}
                                                        : Step{node->kind, node->distance, node->length});
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

TEST(ParseSearch, ChoosesTheExpectedPath)
{
    for (const SearchCase& c : searchCases()) {
        ParseSearch search;
        search.setInput(reinterpret_cast<const std::uint8_t*>(c.input.data()), static_cast<std::int32_t>(c.input.size()));
        const SearchNode* result = search.searchFrom(c.from);
        EXPECT_EQ(result->kind, NodeKind::Result) << c.name;
        EXPECT_EQ(pathTo(result), c.path) << c.name;
        EXPECT_EQ(result->position, c.position) << c.name;
        EXPECT_EQ(result->cost, c.cost) << c.name;
        EXPECT_EQ(result->parent->position, c.position) << c.name;
        EXPECT_EQ(result->parent->cost, c.cost) << c.name;
    }
}

// The root of the tree a search built, reached from its result.
const SearchNode& rootOf(const SearchNode* result)
{
    while (result->parent != nullptr) {
        result = result->parent;
    }
    return *result;
}

TEST(ParseSearch, PositionZeroHasOnlyALiteralChild)
{
    const std::string input = "aaaaaaaa";
    ParseSearch search;
    search.setInput(reinterpret_cast<const std::uint8_t*>(input.data()), static_cast<std::int32_t>(input.size()));
    const SearchNode& root = rootOf(search.searchFrom(0));
    EXPECT_EQ(root.kind, NodeKind::Root);
    ASSERT_NE(root.literalChild, nullptr);
    EXPECT_EQ(root.literalChild->kind, NodeKind::Literal);
    EXPECT_EQ(root.literalChild->position, 1);
    EXPECT_EQ(root.matchChild, nullptr);
    // From position 1 the root does get a match child: the check above can fail.
    EXPECT_NE(rootOf(search.searchFrom(1)).matchChild, nullptr);
}

} // namespace
} // namespace crunch

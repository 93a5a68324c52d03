// target_cases_test - the shared target test set holds what it promises, and its edge cases are right.
// SPDX-License-Identifier: Zlib
#include "edge_streams.h"
#include "target_cases.h"

#include <crunch/crunch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace crunch::targets {
namespace {

// The result points into cases, so the vector must outlive it. Callers therefore keep edgeCases()
// in a local variable instead of passing the temporary.
const TargetCase* findCase(const std::vector<TargetCase>& cases, const std::string& name)
{
    const auto found =
        std::find_if(cases.begin(), cases.end(), [&](const TargetCase& c) { return c.name == name; });
    return found == cases.end() ? nullptr : &*found;
}

// The model behind the edge cases must agree with the library's decoder, which reads every form
// the format allows.
TEST(TargetCases, EdgeStreamsDecodeToTheirModelOutput)
{
    for (const TargetCase& edge : edgeCases()) {
        crunch::Bytes decoded;
        ASSERT_EQ(crunch::decode(edge.stream, decoded), crunch::Status::Ok) << edge.name;
        // The form with both end iterators also compares lengths, so a decoder that stops early or
        // writes too much fails here.
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), edge.output.begin(), edge.output.end()))
            << edge.name;
    }
}

TEST(TargetCases, EdgeCasesReachEveryCornerTheIssueNames)
{
    const std::vector<TargetCase> edges = edgeCases();
    // These names are the link to the edge case builder: a case renamed there fails here as
    // missing. The list comes to 61 names: 3 here, 8 distances, 5 lengths at 2 distances each, and
    // 5 token kinds at 8 bit positions each.
    std::vector<std::string> names = {"edge/long-offset-0", "edge/run-40000", "edge/repeat-lengths-2-to-40"};
    for (const int distance : {1, 2, 127, 128, 129, 2046, 2047, 2048}) {
        names.push_back("edge/distance-" + std::to_string(distance));
    }
    for (const int length : {2, 3, 255, 256, 257}) {
        names.push_back("edge/length-" + std::to_string(length) + "-distance-3");
        names.push_back("edge/length-" + std::to_string(length) + "-distance-1000");
    }
    for (const char* kind : {"literal", "short-match", "long-match", "repeat", "end-marker"}) {
        for (int position = 0; position < 8; ++position) {
            names.push_back(std::string("edge/") + kind + "-at-bit-" + std::to_string(position));
        }
    }
    for (const std::string& name : names) {
        EXPECT_NE(findCase(edges, name), nullptr) << name;
    }
    const TargetCase* run = findCase(edges, "edge/run-40000");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->output.size(), 40000u);
    // An empty output does not reach run->output[0], because all_of then never calls the lambda;
    // the size check above reports that case.
    EXPECT_TRUE(
        std::all_of(run->output.begin(), run->output.end(), [&](auto b) { return b == run->output[0]; }));
}

// The corner that decides where a depacker's HL ends: the end marker's closing zero bit alone in
// the last flag byte, which must still count as part of the stream.
TEST(TargetCases, EndMarkerAtBit7LeavesItsZeroBitAloneInTheLastFlagByte)
{
    const std::vector<TargetCase> edges = edgeCases();
    const TargetCase* end = findCase(edges, "edge/end-marker-at-bit-7");
    ASSERT_NE(end, nullptr);
    // Needed before last - 3 below, which would otherwise point in front of a shorter stream.
    ASSERT_GE(end->stream.size(), 3u);
    const auto last = end->stream.end();
    EXPECT_EQ(std::vector<std::uint8_t>(last - 3, last), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00}));
}

TEST(TargetCases, FileCasesAreExcerptsCrunchedInBothModes)
{
    const TargetCaseSet set = fileCases(repositorySources());
    ASSERT_FALSE(set.cases.empty());
    std::set<std::string> defaults;
    std::set<std::string> optimals;
    for (const TargetCase& c : set.cases) {
        EXPECT_LE(c.output.size(), 16u * 1024) << c.name;
        crunch::Bytes decoded;
        ASSERT_EQ(crunch::decode(c.stream, decoded), crunch::Status::Ok) << c.name;
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), c.output.begin(), c.output.end())) << c.name;
        // The last space is the one before the mode, so a file name that has spaces stays whole:
        // "golden/paragraph.txt default" is stored as "golden/paragraph.txt".
        const auto space = c.name.rfind(' ');
        (c.name.ends_with(" default") ? defaults : optimals).insert(c.name.substr(0, space));
    }
    // Every case goes into one of the two sets, so equal sets mean that each input was crunched in
    // both modes.
    EXPECT_EQ(defaults, optimals);
    EXPECT_TRUE(defaults.contains("golden/paragraph.txt"));
    EXPECT_TRUE(defaults.contains("round_trip/random"));
}

TEST(TargetCases, AMissingCorpusIsSkippedWithItsPathNamed)
{
    TargetCaseSources sources = repositorySources();
    sources.corpusDir = "/nonexistent/corpus-for-this-test";
    const TargetCaseSet set = fileCases(sources);
    // Exactly one line is expected, so this also fails when the golden or the round-trip folder
    // has no inputs.
    ASSERT_EQ(set.skipped.size(), 1u);
    EXPECT_NE(set.skipped[0].find("/nonexistent/corpus-for-this-test"), std::string::npos);
}

TEST(TargetCases, TheSharedCorpusIsUsedWhenItIsThere)
{
    const TargetCaseSources sources = repositorySources();
    // An empty path is not a directory either, so a build with no corpus configured is skipped
    // here too.
    if (!std::filesystem::is_directory(sources.corpusDir)) {
        GTEST_SKIP() << "corpus not found at " << sources.corpusDir;
    }
    const TargetCaseSet set = fileCases(sources);
    EXPECT_TRUE(set.skipped.empty());
    const TargetCase* jpeg = findCase(set.cases, "corpus/fireworks.jpeg default");
    ASSERT_NE(jpeg, nullptr);
    // A size equal to the limit shows that the file was cut, not merely read.
    EXPECT_EQ(jpeg->output.size(), 16u * 1024);
    // The JPEG is already compressed and offers few matches, while the text below is full of them;
    // together they pin both answers of isLiteralHeavy.
    EXPECT_TRUE(jpeg->literalHeavy);
    const TargetCase* text = findCase(set.cases, "corpus/alice29.txt optimal");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->literalHeavy);
}

TEST(TargetCases, TheWholeSetHoldsTheEmptyStream)
{
    const TargetCase* empty = findCase(allTargetCases().cases, "empty-stream");
    ASSERT_NE(empty, nullptr);
    // The bytes are spelled out, so a change in how the stream builder writes the end marker shows
    // up here even if a decoder was changed along with it.
    EXPECT_EQ(empty->stream, (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x80}));
    EXPECT_TRUE(empty->output.empty());
}

} // namespace
} // namespace crunch::targets

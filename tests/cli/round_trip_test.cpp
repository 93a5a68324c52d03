// round_trip_test - every corpus file and generated input through both programs and back, in both modes.
// SPDX-License-Identifier: Zlib
#include "corpus.h"
#include "generated_inputs.h"
#include "process_runner.h"
#include "sanitized_build.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

struct RoundTripInput {
    std::string name;
    std::function<std::string()> make;
};

std::ostream& operator<<(std::ostream& out, const RoundTripInput& input) { return out << input.name; }

// The sanitizers slow the cruncher down several times over; the first 32 KiB of each file still
// hold literals, both offset forms and long matches.
constexpr std::size_t corpusBytes = sanitizedBuild ? 32 * 1024 : std::string::npos;

// The corpus files, or one placeholder that skips when there is no corpus.
std::vector<RoundTripInput> corpusInputs()
{
    std::vector<RoundTripInput> inputs;
    for (const std::string& name : corpusParameters()) {
        inputs.push_back({name, [name] {
                              const std::vector<std::uint8_t> bytes = readCorpusFile(name);
                              return std::string(bytes.begin(), bytes.end()).substr(0, corpusBytes);
                          }});
    }
    return inputs;
}

std::string asString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::string shortPeriods()
{
    std::string text;
    for (std::size_t period = 1; period <= 9; ++period) {
        const std::string unit = std::string("abcdefghi").substr(0, period);
        for (int i = 0; i < 700 / static_cast<int>(period); ++i) {
            text += unit;
        }
    }
    return text;
}

// A random block and its copy at distances either side of the longest one a match can use.
std::string repeatsNearTheReach()
{
    std::string bytes;
    for (const std::size_t distance : {2044, 2045, 2046, 2047, 2048}) {
        bytes += asString(repeatAtDistance(40, distance, static_cast<std::uint32_t>(distance)));
    }
    return bytes;
}

// Five copies each of random blocks as long as the periods either side of both offset forms' reach.
std::string periodsAtTheReaches()
{
    std::string bytes;
    for (const std::size_t period : {128, 129, 2046, 2047}) {
        bytes += asString(periodicBytes(period, 5 * period, static_cast<std::uint32_t>(period)));
    }
    return bytes;
}

std::vector<RoundTripInput> generatedInputs()
{
    return {
        {"empty", [] { return std::string(); }},
        {"run_65536", [] { return std::string(65536, 'r'); }},
        {"runs_over_65535", [] { return std::string(70000, 'r') + "x" + std::string(140000, '\0'); }},
        {"short_periods", shortPeriods},
        {"random_bytes", [] { return asString(randomBytes(20000, 256, 7)); }},
        {"repeats_near_the_reach", repeatsNearTheReach},
        // Stand-ins for the corpus's text and tables, so that a clone without it is covered too.
        {"words", [] { return asString(randomWords(200000, 2000, 31)); }},
        {"records", [] { return asString(recordBytes(8000, 32)); }},
        {"two_letters", [] { return asString(randomBytes(30000, 2, 2)); }},
        {"periods_128_129_2046_2047", periodsAtTheReaches},
    };
}

class RoundTrip : public ::testing::TestWithParam<RoundTripInput> {};

// Both modes: the default search and --optimal, whose stream is never the larger.
TEST_P(RoundTrip, ExpandsToTheOriginal)
{
    if (GetParam().name.empty()) {
        CRUNCH_SKIP_WITHOUT_CORPUS();
    }
    const std::string name = GetParam().name;
    const std::string original = GetParam().make();
    ScratchDir dir("round-trip-" + name);
    dir.writeFile(name, original);
    std::size_t defaultSize = 0;
    for (const bool optimal : {false, true}) {
        SCOPED_TRACE(optimal ? "--optimal" : "default mode");
        std::vector<std::string> args = {name};
        if (optimal) {
            args.insert(args.begin(), "--optimal");
        }
        const ProcessResult crunched = runProgram(CRUNCHER_PATH, args, dir.path(), 1800);
        ASSERT_EQ(crunched.exitStatus, 0);
        const std::string stream = dir.readFile(name + ".pck");
        const std::string head = "Crunching " + name + "...\n\nOriginal size:" + std::to_string(original.size()) +
                                 "\nCrunched size:";
        ASSERT_EQ(crunched.output.substr(0, head.size()), head);
        // The report's estimate runs four or five bytes over the real stream.
        const long estimate = std::stol(crunched.output.substr(head.size()));
        EXPECT_EQ(crunched.output, head + std::to_string(estimate) + "\n");
        EXPECT_GE(estimate - static_cast<long>(stream.size()), 4);
        EXPECT_LE(estimate - static_cast<long>(stream.size()), 5);
        const ProcessResult expanded = runProgram(UNCRUNCHER_PATH, {name + ".pck", name + ".out"}, dir.path(), 600);
        EXPECT_EQ(expanded.exitStatus, 0);
        EXPECT_EQ(expanded.output, "");
        EXPECT_TRUE(dir.readFile(name + ".out") == original);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{name, name + ".out", name + ".pck"}));
        if (optimal) {
            EXPECT_LE(stream.size(), defaultSize);
        }
        defaultSize = stream.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RoundTrip, ::testing::ValuesIn(corpusInputs()),
                         [](const auto& info) { return corpusParameterName(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Generated, RoundTrip, ::testing::ValuesIn(generatedInputs()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace crunch::testing

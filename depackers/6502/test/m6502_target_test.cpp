// m6502_target_test - depack.s in sim65 on corpus excerpts and generated inputs, via the cruncher program
// SPDX-License-Identifier: Zlib
//
// Every input is crunched by the real cruncher (default mode and --optimal) and expanded by the
// runner with the routine linked at two origins and the output at two addresses: an even one on
// a page boundary, and an odd one whose output crosses page boundaries at an odd offset. The
// runner itself checks the pointers, the untouched memory and the cycle bound; the test checks
// the output byte for byte. Every stream is also expanded in place: placed at the end of a buffer
// of its output's size plus the in-place gap that cruncher --stats reports, and decoded into the
// buffer's start.
#include "corpus.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using crunch::testing::runProgram;
using crunch::testing::ScratchDir;

constexpr std::size_t excerptBytes = 16384;

struct Placement {
    const char *name;
    const char *routine; // the routine linked at this placement's origin
    const char *dst;
};

const Placement placements[] = {
    {"even", M6502_ROUTINE_EVEN, "0x1000"},
    {"odd", M6502_ROUTINE_ODD, "0x10F7"},
};

// The number after name (as in "In-place gap:3") on a line of the cruncher's report.
unsigned long reportedFigure(const std::string &report, const std::string &name)
{
    const auto at = report.find("\n" + name + ":");
    return at == std::string::npos ? 0 : std::stoul(report.substr(at + name.size() + 2));
}

// Crunches input in scratch (with --optimal when asked) and expands it through the runner at
// every placement, apart from the stream and in place, expecting the input back.
void expectRoundTrip(const std::string &input, bool optimal, const std::string &label)
{
    ScratchDir scratch("m6502_" + label);
    scratch.writeFile("in", input);
    std::vector<std::string> args = {"--stats"};
    if (optimal)
        args.push_back("--optimal");
    args.push_back("in");
    const auto crunched = runProgram(CRUNCHER_PATH, args, scratch.path());
    ASSERT_EQ(crunched.exitStatus, 0) << crunched.output;
    ASSERT_NE(crunched.output.find("\nIn-place gap:"), std::string::npos) << crunched.output;
    const unsigned long buffer = input.size() + reportedFigure(crunched.output, "In-place gap");
    for (const auto &placement : placements) {
        const auto run = runProgram(M6502_RUNNER_PATH,
                                    {"--dst", placement.dst, "--stack", M6502_STACK_BYTES,
                                     M6502_HARNESS, placement.routine, "in.pck", "out"},
                                    scratch.path());
        ASSERT_EQ(run.exitStatus, 0) << placement.name << ": " << run.output;
        EXPECT_TRUE(scratch.readFile("out") == input) << placement.name << ": the output differs";

        const std::string streamEnd = std::to_string(std::stoul(placement.dst, nullptr, 0) + buffer);
        const auto inPlace = runProgram(M6502_RUNNER_PATH,
                                        {"--dst", placement.dst, "--stream-end", streamEnd, "--stack",
                                         M6502_STACK_BYTES, M6502_HARNESS, placement.routine,
                                         "in.pck", "in-place"},
                                        scratch.path());
        ASSERT_EQ(inPlace.exitStatus, 0) << placement.name << " in place: " << inPlace.output;
        EXPECT_TRUE(scratch.readFile("in-place") == input) << placement.name << " in place: the output differs";
    }
}

class M6502Corpus : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(M6502Corpus, ExpandsTheExcerpt)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    const auto &[name, optimal] = GetParam();
    const auto bytes = crunch::testing::readCorpusFile(name);
    const std::string excerpt(bytes.begin(), bytes.begin() + std::min(bytes.size(), excerptBytes));
    expectRoundTrip(excerpt, optimal, crunch::testing::corpusParameterName(name));
}

INSTANTIATE_TEST_SUITE_P(Excerpts, M6502Corpus,
                         ::testing::Combine(::testing::ValuesIn(crunch::testing::corpusParameters()),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             return crunch::testing::corpusParameterName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_optimal" : "_default");
                         });

// Inputs that reach the edges the corpus may miss: no token at all, a repeat run whose length
// needs the widest gamma code that fits, and copies of 255..257 bytes that cross output pages.
TEST(M6502Generated, ExpandsEdgeInputs)
{
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"run_40000", std::string(40000, 'x')},
        {"period_255_257", [] {
             std::string s;
             for (int i = 0; i < 3000; ++i)
                 s += static_cast<char>(i % 255) + std::string(1, static_cast<char>(i % 257));
             return s;
         }()},
    };
    for (const auto &[label, input] : inputs)
        for (bool optimal : {false, true}) {
            SCOPED_TRACE(label);
            expectRoundTrip(input, optimal, label);
        }
}

} // namespace

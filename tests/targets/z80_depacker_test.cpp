// z80_depacker_test - every Z80 depacker decodes every stream of the shared set exactly, at every
// SPDX-License-Identifier: Zlib
// origin the build assembled it for, into an even and an odd output address.
#include "crunch/crunch.h"
#include "stream_builder.h"
#include "target_cases.h"
#include "z80_depack_run.h"
#include "z80_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace crunch::targets {
namespace {

// Loaded once, on first use, so the list is ready when runConfigs asks for it while the suite is
// being set up. The problems found here stay inside the function; routineProblems loads again to
// report them.
const std::vector<Z80Routine>& routines()
{
    // Must be declared before loaded, whose initialiser writes to it.
    static std::vector<std::string> problems;
    static const std::vector<Z80Routine> loaded = loadBuiltRoutines(problems);
    return loaded;
}

std::vector<std::string> routineProblems()
{
    std::vector<std::string> problems;
    static_cast<void>(loadBuiltRoutines(problems));
    return problems;
}

// Names the routine and gives the index of its build instead of holding pointers, so a test
// parameter can be copied and printed freely.
struct RunConfig {
    std::string routine;
    std::size_t build = 0;
    bool oddOutput = false;
};

// GoogleTest finds this through the parameter's namespace and uses it to describe the parameter in
// its output, so it must stay in the same namespace as RunConfig.
void PrintTo(const RunConfig& config, std::ostream* out)
{
    *out << config.routine << " build " << config.build << (config.oddOutput ? " odd" : " even") << " output";
}

// Each build of a routine gives two configs, even output first: a routine with 3 builds gives 6.
// If no routine loads, the list is empty and EveryRoutineTheBuildAssembledLoadsWithItsContract is
// the test that fails.
std::vector<RunConfig> runConfigs()
{
    std::vector<RunConfig> configs;
    for (const Z80Routine& routine : routines()) {
        for (std::size_t build = 0; build < routine.builds.size(); ++build) {
            for (const bool odd : {false, true}) {
                configs.push_back({routine.name, build, odd});
            }
        }
    }
    return configs;
}

class Z80Depacker : public ::testing::TestWithParam<RunConfig> {};

TEST_P(Z80Depacker, DecodesEveryStreamOfTheSetExactly)
{
    const RunConfig& config = GetParam();
    // The lookup can be dereferenced because runConfigs took the name from this same list.
    const Z80Routine& routine = *findRoutine(routines(), config.routine);
    const RoutineBuild& build = routine.builds[config.build];
    const TargetCaseSet& set = allTargetCases();
    for (const std::string& skipped : set.skipped) {
        std::cout << "[ note     ] left out: " << skipped << "\n";
    }
    // Each case gets its own seed, and the case order is fixed, so a failure comes back with the
    // same memory and registers on the next run over the same inputs.
    std::uint32_t seed = 1;
    for (const TargetCase& c : set.cases) {
        const auto placement = testPlacement(c.stream.size(), c.output.size(), config.oddOutput);
        // An assertion, because the placement is dereferenced next. The check of the result below
        // is only an expectation, so one bad stream does not hide the results of the others.
        ASSERT_TRUE(placement.has_value()) << c.name << " does not fit in the test memory map";
        const DepackResult result = runDepacker(routine, build, c.stream, c.output, *placement, seed++);
        EXPECT_TRUE(result.passed) << c.name << ": " << result.failure;
    }
}

// In place at the gap the stream's figures give (the library's analyse(), the figures --stats
// prints): the stream loaded at the end of a buffer of its output's size plus the gap.
TEST_P(Z80Depacker, DecodesEveryStreamOfTheSetInPlaceAtItsGap)
{
    const RunConfig& config = GetParam();
    const Z80Routine& routine = *findRoutine(routines(), config.routine);
    const RoutineBuild& build = routine.builds[config.build];
    // Starts away from the seeds of the test above, so the in-place runs draw different memory as
    // long as the set has fewer than 1000 cases.
    std::uint32_t seed = 1000;
    for (const TargetCase& c : allTargetCases().cases) {
        StreamStats stats;
        ASSERT_EQ(analyse(c.stream, stats), Status::Ok) << c.name;
        // The buffer gets no room beyond this gap. If the gap were too small, the output would
        // overwrite stream bytes not yet read, and the run would normally fail on its output or
        // its end addresses.
        const auto placement = inPlacePlacement(c.stream.size(), c.output.size(),
                                                static_cast<std::size_t>(stats.inPlaceGap), config.oddOutput);
        ASSERT_TRUE(placement.has_value()) << c.name << " does not fit in the test memory map";
        const DepackResult result = runDepacker(routine, build, c.stream, c.output, *placement, seed++);
        EXPECT_TRUE(result.passed) << c.name << " in place, gap " << stats.inPlaceGap << ": " << result.failure;
    }
}

// GoogleTest wants test names that are unique and made of letters, digits and underscores, so two
// builds of a routine must not share an origin. An example is small_at_E000_odd_output.
std::string configName(const ::testing::TestParamInfo<RunConfig>& info)
{
    const Z80Routine& routine = *findRoutine(routines(), info.param.routine);
    // Room for four hex digits and the closing zero, which is enough for a 16-bit origin.
    char origin[8];
    std::snprintf(origin, sizeof origin, "%04X", routine.builds[info.param.build].origin);
    return info.param.routine + "_at_" + origin + (info.param.oddOutput ? "_odd_output" : "_even_output");
}

INSTANTIATE_TEST_SUITE_P(Routines, Z80Depacker, ::testing::ValuesIn(runConfigs()), configName);

TEST(Z80Routines, EveryRoutineTheBuildAssembledLoadsWithItsContract)
{
    // Compared with an empty list rather than tested with empty(), so that a failure prints the
    // problems themselves.
    EXPECT_EQ(routineProblems(), std::vector<std::string>{});
    ASSERT_NE(findRoutine(routines(), "small"), nullptr);
    for (const Z80Routine& routine : routines()) {
        EXPECT_GE(routine.builds.size(), 2u) << routine.name;
        // Collects origin % 2 over the builds: origins $E000 and $E001 give {0, 1}, while $E000
        // and $E100 give only {0} and fail the size check below.
        std::set<int> parities;
        for (const RoutineBuild& build : routine.builds) {
            parities.insert(build.origin % 2);
            EXPECT_EQ(static_cast<int>(build.code.size()), routine.contract.sizeBytes)
                << routine.name << ": the header's Size line is not the assembled size";
        }
        EXPECT_EQ(parities.size(), 2u) << routine.name << " is not tried at an even and an odd origin";
    }
}

TEST(RoutineHeader, ReadsTheLinesTheTestsHoldARoutineTo)
{
    // The sample carries the awkward spots on purpose: two spaces between register names, words
    // after a number, and a second Stack line after the code has begun. That last line must be
    // ignored, so 12 is expected and not 99.
    const std::string header = "; demo - a routine\n"
                               "; SPDX-License-Identifier: Zlib\n"
                               ";\n"
                               "; Entry:    demo_entry\n"
                               "; Changes:  AF BC  HL'\n"
                               "; Stack:    12 bytes, at most\n"
                               "; Reads:    2 bytes past the stream's end\n"
                               "; Size:     70 bytes\n"
                               "demo_entry: ret\n"
                               "; Stack: 99 bytes (not the header any more)\n";
    std::string problem;
    const auto contract = parseRoutineHeader(header, problem);
    ASSERT_TRUE(contract.has_value()) << problem;
    EXPECT_EQ(contract->entryLabel, "demo_entry");
    EXPECT_EQ(contract->changes, (std::set<std::string>{"AF", "BC", "HL'"}));
    EXPECT_EQ(contract->stackBytes, 12);
    EXPECT_EQ(contract->readsPastEnd, 2);
    EXPECT_EQ(contract->sizeBytes, 70);

    // Leaves out one kind of line at a time and expects the parse to fail with a message. For
    // Stack this also drops the line after the code, which starts the same way.
    for (const char* line : {"; Entry:", "; Changes:", "; Stack:", "; Size:"}) {
        std::string without;
        std::istringstream lines(header);
        for (std::string l; std::getline(lines, l);) {
            if (!l.starts_with(line)) {
                without += l + "\n";
            }
        }
        // Cleared so that a message from an earlier round cannot satisfy the check below.
        problem.clear();
        EXPECT_FALSE(parseRoutineHeader(without, problem).has_value()) << line;
        EXPECT_FALSE(problem.empty()) << line;
    }
}

// The checker itself: each promise, broken on purpose, is caught.
class DepackChecker : public ::testing::Test {
  protected:
    // Copies the routine and the sample, so a test can alter the contract without touching the
    // shared lists. If an assertion here fails, GoogleTest does not run the test body.
    void SetUp() override
    {
        const Z80Routine* small = findRoutine(routines(), "small");
        ASSERT_NE(small, nullptr);
        routine = *small;
        const auto& cases = allTargetCases().cases;
        const auto found = std::find_if(cases.begin(), cases.end(), [](const TargetCase& c) {
            return c.name == "golden/paragraph.txt default";
        });
        ASSERT_NE(found, cases.end());
        sample = *found;
    }
    // Stream and expected output are separate arguments so that a test can make them disagree. The
    // build, the odd output address and the seed are fixed, which leaves the altered promise as
    // the only difference between runs.
    DepackResult run(const Bytes& stream, const Bytes& expected)
    {
        const auto placement = testPlacement(stream.size(), expected.size(), true);
        return runDepacker(routine, routine.builds.back(), stream, expected, *placement, 7);
    }

    Z80Routine routine;
    TargetCase sample;
};

TEST_F(DepackChecker, PassesTheRoutineOnItsOwnTerms)
{
    const DepackResult result = run(sample.stream, sample.output);
    EXPECT_TRUE(result.passed) << result.failure;
    // Even the shortest Z80 instruction takes 4 T-states, so a count no higher than the output
    // size would mean that the time was not measured.
    EXPECT_GT(result.tStates, sample.output.size());
    EXPECT_GT(result.stackBytesUsed, 0);
    EXPECT_LE(result.stackBytesUsed, routine.contract.stackBytes);
}

TEST_F(DepackChecker, CatchesAWrongOutputByte)
{
    Bytes expected = sample.output;
    // Changes the expected byte, not the routine. All bytes before it still match, so index 100 is
    // the first difference and the one reported.
    expected[100] ^= 1;
    EXPECT_EQ(run(sample.stream, expected).failure, "output byte 100 differs");
}

TEST_F(DepackChecker, CatchesHLNotEndingAtTheStreamsEnd)
{
    Bytes stream = sample.stream;
    // The routine stops at the end marker, so HL comes back one short of the longer stream's end.
    // DE is still right, which lets the check of HL be the one that fails.
    stream.push_back(0x00); // a byte after the end marker is not part of the stream it ends
    EXPECT_TRUE(run(stream, sample.output).failure.starts_with("returned HL"));
}

TEST_F(DepackChecker, CatchesStackUseBeyondTheStatedBytes)
{
    // Leaves only $DEFC and $DEFD, so a push that goes deeper is reported at an address that
    // begins with $DE.
    routine.contract.stackBytes = 2;
    EXPECT_TRUE(run(sample.stream, sample.output).failure.starts_with("wrote $DE")) << "stack below $DF00";
}

TEST_F(DepackChecker, CatchesARegisterChangedThatTheHeaderDoesNotList)
{
    // The register check is the last one in runDepacker, so this message also shows that all the
    // others passed.
    routine.contract.changes.erase("BC");
    EXPECT_EQ(run(sample.stream, sample.output).failure, "changed BC, which its header does not list");
}

TEST_F(DepackChecker, CatchesReadsPastTheStreamBeyondTheStatedBytes)
{
    if (routine.contract.readsPastEnd == 0) {
        GTEST_SKIP() << "the small routine reads nothing past the stream's end";
    }
    routine.contract.readsPastEnd = 0;
    EXPECT_TRUE(run(sample.stream, sample.output).failure.starts_with("read $"));
}

TEST_F(DepackChecker, CatchesARoutineThatRunsPastItsTStateBound)
{
    // A 65536-byte output from a 9-byte stream that is said to decode to one byte: the bound for
    // that claim is a few thousand T-states, the copy takes over a million.
    crunch::testing::StreamBuilder builder;
    // The literal gives 1 byte and the match 65535 more. The claim of one output byte gives a
    // bound of 2000 + 256 * (9 + 1) = 4560 T-states, and the status is checked before memory, so
    // the timeout is reported rather than a stray write.
    builder.literal('x').match(1, 65535).endMarker();
    EXPECT_TRUE(run(builder.stream(), {'x'}).failure.starts_with("still running after"));
}

} // namespace
} // namespace crunch::targets

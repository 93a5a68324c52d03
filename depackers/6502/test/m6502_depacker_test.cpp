// m6502_depacker_test - every 6502 depacker decodes every stream of the shared target set in sim65
// SPDX-License-Identifier: Zlib
//
// Each routine, linked at an even and an odd origin, runs through m6502_runner on every case of
// tests/targets (file excerpts in both modes, the empty stream, the hand-written edge cases) with
// the output at an even address on a page boundary and at an odd one whose output crosses pages
// at odd offsets; then again in place, the stream at the end of a buffer of its output's size plus
// its in-place gap. The runner checks the pointers on return, that nothing outside the output,
// the routine's zero page and its stated stack bytes changed, and a cycle bound; the test checks
// the output byte for byte. The routines' headers are checked against what the build made of them.
#include "m6502_routines.h"
#include "process_runner.h"
#include "target_cases.h"

#include <crunch/crunch.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using crunch::targets::allTargetCases;
using crunch::targets::TargetCase;
using crunch::testing::runProgram;
using crunch::testing::ScratchDir;

constexpr unsigned evenOutput = 0x1000;
constexpr unsigned oddOutput = 0x10F7;

struct RunConfig {
    std::size_t routine = 0;
    std::size_t build = 0;
    bool oddOutput = false;
};

void PrintTo(const RunConfig &config, std::ostream *out)
{
    const auto &routine = crunch::m6502::routines()[config.routine];
    *out << routine.name << " at " << routine.builds[config.build].origin
         << (config.oddOutput ? " odd" : " even") << " output";
}

std::vector<RunConfig> runConfigs()
{
    std::vector<RunConfig> configs;
    for (std::size_t r = 0; r < crunch::m6502::routines().size(); ++r)
        for (std::size_t b = 0; b < crunch::m6502::routines()[r].builds.size(); ++b)
            for (const bool odd : {false, true})
                configs.push_back({r, b, odd});
    return configs;
}

std::string configName(const ::testing::TestParamInfo<RunConfig> &info)
{
    const auto &routine = crunch::m6502::routines()[info.param.routine];
    char origin[8];
    std::snprintf(origin, sizeof origin, "%04X", routine.builds[info.param.build].origin);
    return std::string(routine.name) + "_at_" + origin +
           (info.param.oddOutput ? "_odd_output" : "_even_output");
}

std::string asString(const crunch::targets::Bytes &bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Runs the configured routine on c through the runner in scratch; the stream ends at streamEnd
// when given (in place), below the runner's harness otherwise. Returns the failure, empty when
// the runner passed and the output is exactly c.output.
std::string runCase(const RunConfig &config, const TargetCase &c, const ScratchDir &scratch,
                    std::optional<unsigned> streamEnd)
{
    const auto &routine = crunch::m6502::routines()[config.routine];
    const unsigned output = config.oddOutput ? oddOutput : evenOutput;
    scratch.writeFile("in.pck", asString(c.stream));
    std::vector<std::string> args = {"--dst", std::to_string(output), "--stack",
                                     std::to_string(routine.stackBytes)};
    if (streamEnd) {
        args.push_back("--stream-end");
        args.push_back(std::to_string(*streamEnd));
    }
    for (const char *word :
         {crunch::m6502::harnessBinary, routine.builds[config.build].binary, "in.pck", "out"})
        args.push_back(word);
    const auto run = runProgram(M6502_RUNNER_PATH, args, scratch.path());
    if (run.exitStatus != 0)
        return "runner exit status " + std::to_string(run.exitStatus) + ": " + run.output;
    if (scratch.readFile("out") != asString(c.output))
        return "the output differs";
    return "";
}

class M6502Depacker : public ::testing::TestWithParam<RunConfig> {};

TEST_P(M6502Depacker, DecodesEveryStreamOfTheSetExactly)
{
    const auto &set = allTargetCases();
    for (const std::string &skipped : set.skipped)
        std::cout << "[ note     ] left out: " << skipped << "\n";
    ScratchDir scratch("m6502_set_" + configName({GetParam(), 0}));
    for (const TargetCase &c : set.cases)
        EXPECT_EQ(runCase(GetParam(), c, scratch, std::nullopt), "") << c.name;
}

TEST_P(M6502Depacker, DecodesEveryStreamOfTheSetInPlaceAtItsGap)
{
    ScratchDir scratch("m6502_in_place_" + configName({GetParam(), 0}));
    const unsigned output = GetParam().oddOutput ? oddOutput : evenOutput;
    for (const TargetCase &c : allTargetCases().cases) {
        crunch::StreamStats stats;
        ASSERT_EQ(crunch::analyse(c.stream, stats), crunch::Status::Ok) << c.name;
        const auto end = output + c.output.size() + static_cast<std::size_t>(stats.inPlaceGap);
        EXPECT_EQ(runCase(GetParam(), c, scratch, static_cast<unsigned>(end)), "")
            << c.name << " in place, gap " << stats.inPlaceGap;
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, M6502Depacker, ::testing::ValuesIn(runConfigs()), configName);

// The number on the header line "; NAME: N bytes" of source, if there is one.
std::optional<unsigned> headerFigure(const std::string &source, const std::string &name)
{
    const std::regex line("(^|\n); " + name + ": +([0-9]+) bytes");
    std::smatch match;
    if (!std::regex_search(source, match, line))
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(match[2].str()));
}

// A symbol's value in an ld65 label file ("al 00013B .__CODE_SIZE__").
std::optional<unsigned> labelValue(const std::string &labels, const std::string &name)
{
    std::istringstream in(labels);
    std::string kind, hex, symbol;
    while (in >> kind >> hex >> symbol)
        if (symbol == "." + name)
            return static_cast<unsigned>(std::stoul(hex, nullptr, 16));
    return std::nullopt;
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(M6502Routines, HeadersStateTheSizeAndZeroPageTheBuildMade)
{
    ASSERT_GE(crunch::m6502::routines().size(), 1u);
    for (const auto &routine : crunch::m6502::routines()) {
        const std::string source = fileText(routine.source);
        const auto size = headerFigure(source, "Size"), zeroPage = headerFigure(source, "Zero page");
        ASSERT_TRUE(size && zeroPage)
            << routine.name << ": no \"; Size: N bytes\" or \"; Zero page: N bytes\" line";
        EXPECT_GE(routine.stackBytes, 2u) << routine.name << ": the return address alone takes 2";
        EXPECT_EQ(routine.builds.size(), 2u) << routine.name;
        for (const auto &build : routine.builds) {
            const std::string labels = fileText(build.labels);
            EXPECT_EQ(labelValue(labels, "__CODE_SIZE__"), size) << routine.name << " at " << build.origin;
            EXPECT_EQ(labelValue(labels, "__ZEROPAGE_SIZE__"), zeroPage)
                << routine.name << " at " << build.origin;
            EXPECT_EQ(labelValue(labels, "__CODE_LOAD__"), build.origin) << routine.name;
        }
    }
}

} // namespace

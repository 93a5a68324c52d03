// progress_cli_test - the cruncher shows progress on a terminal during a long run, and never elsewhere.
// SPDX-License-Identifier: Zlib
//
// Standard error is a pseudo-terminal (or, to show the opposite, a pipe); standard output is
// captured by a pipe in both, and must hold the report exactly as without a terminal. The long
// input takes a few seconds to crunch, well past the one second the display waits.
#include "process_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

constexpr std::size_t longInputBytes = 20 * 1024 * 1024;

// Two letters at random: among the slowest inputs per byte to crunch.
std::string longInput()
{
    std::mt19937 generator(7);
    std::string bytes(longInputBytes, 'a');
    for (char& c : bytes) {
        c = static_cast<char>('a' + (generator() & 1));
    }
    return bytes;
}

struct Crunched {
    ProcessResult result;
    std::vector<std::string> entries;
};

Crunched crunchIn(const std::string& folderName, const std::string& input, StandardStreams::Errors errors)
{
    ScratchDir dir(folderName);
    dir.writeFile("big", input);
    StandardStreams streams;
    streams.errors = errors;
    Crunched crunched{runProgram(CRUNCHER_PATH, {"big"}, dir.path(), streams, 600), {}};
    crunched.entries = dir.entries();
    return crunched;
}

bool reportOf(const std::string& output, std::size_t size)
{
    return output.starts_with("Crunching big...\n\nOriginal size:" + std::to_string(size) +
                              "\nCrunched size:");
}

TEST(Progress, ALongRunShowsItOnTheTerminalAndWipesIt)
{
    CRUNCH_SKIP_UNDER_EMULATOR("a crunch long enough to show its progress");
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    const Crunched crunched = crunchIn("progress-terminal", longInput(), StandardStreams::Errors::OnTerminal);
    const ProcessResult& r = crunched.result;
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(reportOf(r.output, longInputBytes)) << r.output;
    EXPECT_EQ(crunched.entries, (std::vector<std::string>{"big", "big.pck"}));
    // One line redrawn in place, the percentage growing, then wiped with as many spaces: split at
    // the carriage returns, "", "big: P%"..., the spaces, "".
    std::vector<std::string> pieces;
    for (std::size_t from = 0; from <= r.errors.size();) {
        const std::size_t to = std::min(r.errors.find('\r', from), r.errors.size());
        pieces.push_back(r.errors.substr(from, to - from));
        from = to + 1;
    }
    ASSERT_GE(pieces.size(), 4u) << r.errors;
    EXPECT_EQ(pieces.front(), "");
    EXPECT_EQ(pieces.back(), "");
    const std::string& wipe = pieces[pieces.size() - 2];
    EXPECT_EQ(wipe, std::string(pieces[pieces.size() - 3].size(), ' '));
    int previous = -1;
    for (std::size_t i = 1; i + 2 < pieces.size(); ++i) {
        const std::string& line = pieces[i];
        ASSERT_TRUE(line.starts_with("big: ") && line.ends_with("%")) << line;
        const int percent = std::stoi(line.substr(5));
        EXPECT_GT(percent, previous);
        EXPECT_LE(percent, 100);
        previous = percent;
    }
}

TEST(Progress, ALongRunShowsNothingInAPipe)
{
    CRUNCH_SKIP_UNDER_EMULATOR("a crunch long enough to show its progress");
    const Crunched crunched = crunchIn("progress-pipe", longInput(), StandardStreams::Errors::Captured);
    EXPECT_EQ(crunched.result.exitStatus, 0);
    EXPECT_TRUE(reportOf(crunched.result.output, longInputBytes)) << crunched.result.output;
    EXPECT_EQ(crunched.result.errors, "");
}

TEST(Progress, AShortRunShowsNothingOnTheTerminal)
{
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    const Crunched crunched = crunchIn("progress-short", "abc", StandardStreams::Errors::OnTerminal);
    EXPECT_EQ(crunched.result.exitStatus, 0);
    EXPECT_EQ(crunched.result.output, "Crunching big...\n\nOriginal size:3\nCrunched size:11\n");
    EXPECT_EQ(crunched.result.errors, "");
}

} // namespace
} // namespace crunch::testing

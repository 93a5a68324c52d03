// uncruncher_cli_test - the built uncruncher in scratch folders: messages, exit status, files left.
// SPDX-License-Identifier: Zlib
#include "process_runner.h"
#include "stream_builder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crunch::testing {
namespace {

using Names = std::vector<std::string>;

// Compared with the whole output, so the final newline counts.
const std::string usage = "Nothing to decompress!!\nUsage:\nuncruncher inputfile outputfile\n";

TEST(UncruncherCli, ExpandsTheWorkedStreams)
{
    for (const WorkedStream& w : workedStreams()) {
        ScratchDir dir("uncruncher-worked");
        dir.writeFile("in.pck", w.streamText());
        // The filler makes a write without truncation visible: for an expanded "abc", 97 x's would
        // remain after it.
        dir.writeFile("out", std::string(100, 'x'));  // an existing output is replaced whole
        const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"in.pck", "out"}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << w.name;
        EXPECT_EQ(r.output, "") << w.name;
        // The list also rules out a leftover temporary file. Its parentheses are needed because
        // the preprocessor would take the comma inside the braces as separating macro arguments.
        EXPECT_EQ(dir.entries(), (Names{"in.pck", "out"})) << w.name;
        EXPECT_EQ(dir.readFile("out"), w.input) << w.name;
    }
}

// Forty repeats of 65535 bytes from a stream of about two hundred bytes: far more expansion than
// the one-pass decoder starts with, so this output is measured before it is allocated.
TEST(UncruncherCli, ExpandsAStreamThatGrowsFarBeyondItsSize)
{
    StreamBuilder builder;
    builder.literal('z');
    for (int i = 0; i < 40; ++i) {
        // Distance 1 repeats the byte just written, so one literal z is enough to seed all forty
        // matches. Each adds 65535 bytes, which gives 1 + 40 * 65535 = 2621401 in the end.
        builder.match(1, 65535);
    }
    const std::vector<std::uint8_t>& stream = builder.endMarker().stream();
    ScratchDir dir("uncruncher-far");
    dir.writeFile("in.pck", std::string(stream.begin(), stream.end()));
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"in.pck", "out"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(dir.readFile("out"), std::string(1 + 40 * 65535, 'z'));
}

TEST(UncruncherCli, UsageWhenArgumentsAreMissing)
{
    for (const Names& args : {Names{}, Names{"abc.pck"}}) {
        ScratchDir dir("uncruncher-usage");
        // The input exists in both rounds, so with one argument the usage text can only come from
        // the missing output name, not from a file that fails to open.
        dir.writeFile("abc.pck", workedStream("abc").streamText());
        const ProcessResult r = runProgram(UNCRUNCHER_PATH, args, dir.path());
        EXPECT_EQ(r.exitStatus, 1) << args.size();
        EXPECT_EQ(r.output, usage) << args.size();
        EXPECT_EQ(dir.entries(), Names{"abc.pck"}) << args.size();
    }
}

TEST(UncruncherCli, MissingInputCreatesNoOutput)
{
    ScratchDir dir("uncruncher-missing");
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"missing.pck", "out"}, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    // No newline follows this message, unlike the one for corrupted input.
    EXPECT_EQ(r.output, "Unable to open file");
    EXPECT_EQ(dir.entries(), Names{});
}

TEST(UncruncherCli, MalformedInputCreatesNoOutput)
{
    // The two literals hold zero bytes, so their lengths are passed explicitly; without them the
    // strings would stop at the first zero, after 3 bytes and 1 byte. The sizes 7, 6 and 5 differ,
    // so the size printed on a failure tells which stream it was.
    const std::string streams[] = {
        workedStream("abcabcabcabc").streamText().substr(0, 7),  // ends before its end marker
        std::string("\x5F\x61\x05\x00\xFF\xF0", 6),      // a match reaching before the start
        std::string("\xBF\x00\x00\xFF\xE0", 5),          // a repeat before any output
    };
    for (const std::string& stream : streams) {
        ScratchDir dir("uncruncher-malformed");
        dir.writeFile("bad.pck", stream);
        const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"bad.pck", "out"}, dir.path());
        EXPECT_EQ(r.exitStatus, 1) << stream.size();
        EXPECT_EQ(r.output, "Corrupted input file\n") << stream.size();
        // Decoding fails after the input was opened, yet neither out nor a partial file may
        // remain.
        EXPECT_EQ(dir.entries(), Names{"bad.pck"}) << stream.size();
    }
}

TEST(UncruncherCli, ArgumentsAfterTheSecondAreIgnored)
{
    ScratchDir dir("uncruncher-extra-arguments");
    dir.writeFile("abc.pck", workedStream("abc").streamText());
    // No more.pck exists here, so trying to read it could not succeed, and a file named extra
    // would show up in the entries below.
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"abc.pck", "out", "extra", "more.pck"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(dir.entries(), (Names{"abc.pck", "out"}));
    EXPECT_EQ(dir.readFile("out"), "abc");
}

} // namespace
} // namespace crunch::testing

// z80_runner_cli_test - the z80_runner command decodes .pck files the way the conformance suite calls it.
// SPDX-License-Identifier: Zlib
#include "process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace crunch::testing {
namespace {

// Runs the z80_runner program as a separate process, with a new ScratchDir for each run, and
// judges it by exit status, printed output and the file it leaves. Golden data comes in pairs:
// NAME.pck is the stream and NAME the bytes it must decode to. Failing runs must exit with 1 and
// leave no output file.
const std::filesystem::path goldenDir = std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "golden";

TEST(Z80RunnerCommand, DecodesEveryGoldenStreamIntoItsInput)
{
    for (const char* name :
         {"empty", "a", "abc", "aaaa", "abcabcabcabc", "paragraph.txt", "pattern.bin", "runs.bin"}) {
        // Each routine named in this list is run over all the golden streams.
        for (const char* routine : {"small"}) {
            ScratchDir dir("z80-runner");
            dir.writeFile("in.pck", readFileBytes(goldenDir / (std::string(name) + ".pck")));
            const ProcessResult r =
                runProgram(Z80_RUNNER_PATH, {"--routine", routine, "in.pck", "out"}, dir.path());
            EXPECT_EQ(r.exitStatus, 0) << name;
            EXPECT_EQ(r.output, "") << name;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files into
            // the test log.
            EXPECT_TRUE(dir.readFile("out") == readFileBytes(goldenDir / name)) << name;
        }
    }
}

TEST(Z80RunnerCommand, UsesTheSmallRoutineWhenNoneIsNamed)
{
    ScratchDir dir("z80-runner");
    dir.writeFile("in.pck", readFileBytes(goldenDir / "abcabcabcabc.pck"));
    const ProcessResult r = runProgram(Z80_RUNNER_PATH, {"in.pck", "out"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(dir.readFile("out"), "abcabcabcabc");
}

TEST(Z80RunnerCommand, FailsWithoutWritingTheOutput)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    // The cases stop the runner at different stages: opening the input, finding the routine,
    // parsing the arguments, and checking the result of the simulated call.
    const Case cases[] = {
        {"no such input", {"missing.pck", "out"}, ""},
        {"no such routine", {"--routine", "none", "in.pck", "out"}, readFileBytes(goldenDir / "abc.pck")},
        {"too few arguments", {"in.pck"}, readFileBytes(goldenDir / "abc.pck")},
        // abc without its end marker: the routine reads on past the file.
        {"truncated stream", {"in.pck", "out"}, std::string("\x1F\x61\x62\x63", 4)},
    };
    for (const Case& c : cases) {
        ScratchDir dir("z80-runner");
        // An empty input means that in.pck is not created at all.
        if (!c.input.empty()) {
            dir.writeFile("in.pck", c.input);
        }
        const ProcessResult r = runProgram(Z80_RUNNER_PATH, c.args, dir.path());
        EXPECT_EQ(r.exitStatus, 1) << c.what;
        // The runner opens its output only after its checks on the run have passed, so even a
        // stream that fails in the simulator must leave no file.
        EXPECT_FALSE(dir.exists("out")) << c.what;
    }
}

} // namespace
} // namespace crunch::testing

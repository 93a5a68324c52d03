// golden_files_test - small inputs and their exact crunched bytes, checked in both directions.
// SPDX-License-Identifier: Zlib
#include "file_reader.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace crunch::testing {
namespace {

const std::filesystem::path goldenDir = std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "golden";

// Each NAME in tests/data/golden has NAME.pck beside it: the stream the cruncher must write.
const char* const goldenNames[] = {
    "empty", "a", "abc", "aaaa", "abcabcabcabc", "paragraph.txt", "pattern.bin", "runs.bin",
};

TEST(GoldenFiles, CrunchGivesExactlyTheGoldenStream)
{
    for (const std::string name : goldenNames) {
        const std::string input = readFileBytes(goldenDir / name);
        const std::string golden = readFileBytes(goldenDir / (name + ".pck"));
        ASSERT_FALSE(golden.empty()) << name;
        ScratchDir dir("golden-crunch");
        dir.writeFile(name, input);
        const ProcessResult r = runProgram(CRUNCHER_PATH, {name}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << name;
        EXPECT_TRUE(dir.readFile(name + ".pck") == golden) << name;
    }
}

TEST(GoldenFiles, UncrunchGivesExactlyTheInput)
{
    for (const std::string name : goldenNames) {
        const std::string input = readFileBytes(goldenDir / name);
        ScratchDir dir("golden-uncrunch");
        dir.writeFile("in.pck", readFileBytes(goldenDir / (name + ".pck")));
        const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"in.pck", "out"}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << name;
        EXPECT_EQ(r.output, "") << name;
        EXPECT_TRUE(dir.readFile("out") == input) << name;
    }
}

} // namespace
} // namespace crunch::testing

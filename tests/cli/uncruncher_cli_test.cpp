#include "process_runner.h"

#include <gtest/gtest.h>

namespace crunch::testing {
namespace {

TEST(UncruncherCli, ExpandsAWorkedStream)
{
    ScratchDir dir("uncruncher-worked");
    dir.writeFile("abc.pck", std::string("\x1F\x61\x62\x63\x00\xFF\xF0", 7));
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"abc.pck", "abc"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(dir.readFile("abc"), "abc");
}

} // namespace
} // namespace crunch::testing

// uncruncher_arguments_test - what each command line of the uncruncher asks for, one row per line.
// SPDX-License-Identifier: Zlib
#include "uncruncher_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crunch {
namespace {

using Args = std::vector<std::string>;

// Checks how the uncruncher's command line is turned into an action, two file names and a stats
// flag. Each row holds an argument list, without a program name, and the result expected from it;
// a single loop parses every list and compares the fields, labelling a failure with the row's
// name. Rows that do not expand expect both file names to be empty.
struct Row {
    const char* name;
    Args arguments;
    UncruncherAction action;
    std::string input;   // when the action is Expand
    std::string output;
    bool stats = false;
};

TEST(UncruncherArguments, Table)
{
    using enum UncruncherAction;
    // Options count only ahead of the first file name, so --help in second place is an output
    // name. --stats is taken once and may be followed by another option; given again, it is the
    // input. An unknown option is a file name too: -x, in.pck, out reads -x, writes in.pck and
    // ignores out.
    const Row rows[] = {
        {"nothing", {}, Usage, "", ""},
        {"one file", {"in.pck"}, Usage, "", ""},
        {"input and output", {"in.pck", "out"}, Expand, "in.pck", "out"},
        {"arguments after the second are ignored", {"in.pck", "out", "more", "-h"}, Expand, "in.pck", "out"},
        {"--help", {"--help"}, Help, "", ""},
        {"-h with files", {"-h", "in.pck", "out"}, Help, "", ""},
        {"--version", {"--version", "in.pck"}, Version, "", ""},
        {"-V", {"-V"}, Version, "", ""},
        {"help as the output name", {"in.pck", "--help"}, Expand, "in.pck", "--help"},
        {"version as the output name", {"in.pck", "-V"}, Expand, "in.pck", "-V"},
        {"an unknown option is the input", {"-x", "in.pck", "out"}, Expand, "-x", "in.pck"},
        {"an unknown option alone", {"-x"}, Usage, "", ""},
        {"-- ends the options", {"--", "--help", "-V"}, Expand, "--help", "-V"},
        {"-- then one file", {"--", "in.pck"}, Usage, "", ""},
        {"-- alone", {"--"}, Usage, "", ""},
        {"-- as the output name", {"in.pck", "--"}, Expand, "in.pck", "--"},
        {"-- after -- is a file", {"--", "--", "out"}, Expand, "--", "out"},
        {"--stats", {"--stats", "in.pck", "out"}, Expand, "in.pck", "out", true},
        {"--stats after --", {"--", "--stats", "out"}, Expand, "--stats", "out"},
        {"--stats given again is the input", {"--stats", "--stats", "out"}, Expand, "--stats", "out", true},
        {"--stats as the output name", {"in.pck", "--stats"}, Expand, "in.pck", "--stats"},
        {"--stats then help", {"--stats", "-h", "in.pck", "out"}, Help, "", ""},
        {"--stats with one file", {"--stats", "in.pck"}, Usage, "", ""},
        {"the standard streams are names like any other", {"-", "-"}, Expand, "-", "-"},
    };
    for (const Row& row : rows) {
        const UncruncherArguments parsed = parseUncruncherArguments(row.arguments);
        EXPECT_EQ(parsed.action, row.action) << row.name;
        EXPECT_EQ(parsed.input, row.input) << row.name;
        EXPECT_EQ(parsed.output, row.output) << row.name;
        // Stats is compared only when expanding, so the other rows leave it open: --stats with one
        // file is Usage, whatever the parser stored for the flag.
        if (row.action == Expand) {
            EXPECT_EQ(parsed.stats, row.stats) << row.name;
        }
    }
}

} // namespace
} // namespace crunch

// cruncher_arguments_test - what each command line of the cruncher asks for, one row per line.
// SPDX-License-Identifier: Zlib
#include "cruncher_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crunch {
namespace {

using Args = std::vector<std::string>;

struct Row {
    const char* name;
    Args arguments;
    CruncherAction action;
    Mode mode;
    Args files;
};

TEST(CruncherArguments, Table)
{
    using enum CruncherAction;
    const Mode lookahead = Mode::Lookahead;
    const Mode optimal = Mode::Optimal;
    const Row rows[] = {
        {"nothing", {}, Crunch, lookahead, {}},
        {"files in order", {"b", "a", "c"}, Crunch, lookahead, {"b", "a", "c"}},
        {"--optimal first", {"--optimal", "a", "b"}, Crunch, optimal, {"a", "b"}},
        {"--optimal alone", {"--optimal"}, Crunch, optimal, {}},
        {"--optimal after a file is a file", {"a", "--optimal"}, Crunch, lookahead, {"a", "--optimal"}},
        {"--optimal given again is a file", {"--optimal", "--optimal"}, Crunch, optimal, {"--optimal"}},
        {"./--optimal is a file", {"./--optimal"}, Crunch, lookahead, {"./--optimal"}},
        {"only the exact spelling", {"--optimalx", "a"}, Crunch, lookahead, {"--optimalx", "a"}},
        {"--help", {"--help"}, Help, lookahead, {}},
        {"-h", {"-h"}, Help, lookahead, {}},
        {"help after --optimal", {"--optimal", "-h", "a"}, Help, optimal, {}},
        {"help first, then anything", {"--help", "--version", "a"}, Help, lookahead, {}},
        {"--version", {"--version"}, Version, lookahead, {}},
        {"-V", {"-V", "a"}, Version, lookahead, {}},
        {"-v is a file", {"-v"}, Crunch, lookahead, {"-v"}},
        {"help after a file is a file", {"a", "--help"}, Crunch, lookahead, {"a", "--help"}},
        {"version after a file is a file", {"a", "-V"}, Crunch, lookahead, {"a", "-V"}},
        {"an unknown option is a file", {"-x", "--help"}, Crunch, lookahead, {"-x", "--help"}},
        {"a lone dash is a file", {"-"}, Crunch, lookahead, {"-"}},
        {"-- ends the options", {"--", "--help", "--optimal", "--"}, Crunch, lookahead, {"--help", "--optimal", "--"}},
        {"-- alone", {"--"}, Crunch, lookahead, {}},
        {"--optimal then --", {"--optimal", "--", "-h"}, Crunch, optimal, {"-h"}},
        {"-- after a file is a file", {"a", "--"}, Crunch, lookahead, {"a", "--"}},
    };
    for (const Row& row : rows) {
        const CruncherArguments parsed = parseCruncherArguments(row.arguments);
        EXPECT_EQ(parsed.action, row.action) << row.name;
        EXPECT_EQ(parsed.mode, row.mode) << row.name;
        EXPECT_EQ(parsed.files, row.files) << row.name;
    }
}

} // namespace
} // namespace crunch

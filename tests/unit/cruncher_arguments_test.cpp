// cruncher_arguments_test - what each command line of the cruncher asks for, one row per line.
// SPDX-License-Identifier: Zlib
#include "cruncher_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crunch {
namespace {

using Args = std::vector<std::string>;

// Feeds word lists to parseCruncherArguments() and compares the parsed fields with a table. The
// first table covers the action, the mode and the file list; the second adds the checks, the
// output names and the refused combinations. Behind most rows stands one rule: options count only
// before the first file, and a word that is not taken as an option is a file and ends them.
// Parsing touches no file, so the names in the rows need not exist.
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
    // An option already given is not recognised again: in "--optimal --optimal" the second word is
    // a file. The first "--" is dropped and makes the rest files, so "-- --help --optimal --"
    // leaves three files, the last of them "--". Help and version end the parsing with an empty
    // file list, but keep what came before: "--optimal -h a" asks for help with the mode still
    // Optimal.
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
    // The row's name is attached to each check, since the line number of a failure is the same for
    // all rows.
    for (const Row& row : rows) {
        const CruncherArguments parsed = parseCruncherArguments(row.arguments);
        EXPECT_EQ(parsed.action, row.action) << row.name;
        EXPECT_EQ(parsed.mode, row.mode) << row.name;
        EXPECT_EQ(parsed.files, row.files) << row.name;
    }
}


// The options that choose what is checked and where the stream goes, and the combinations that
// are refused before anything is read.
struct OutputRow {
    const char* name;
    Args arguments;
    // Misuse marks a command line that is refused; problem then holds the reason.
    CruncherAction action;
    bool stats;
    bool verify;
    Args files;
    Args outputs;  // outputFor() of each file
    // Expected from writesStandardOutput(), which is checked for refused rows too: "-c a b" is a
    // misuse and still gives true, while "a -" gives false.
    bool streamOnStandardOutput;
    // The default lets the rows without a misuse leave the text out, and they then require that no
    // problem is reported.
    std::string problem = "";
};

TEST(CruncherArguments, ChecksAndOutputs)
{
    using enum CruncherAction;
    // Shared by the rows that break the one-file rule, whichever of the three brought it in. The
    // text is compared exactly, so a new wording in the parser has to be repeated here.
    const std::string oneOnly = "-o, -c and - take one file only";
    // "-o" takes the next word whatever it looks like, so "-o --stats a" writes to a file called
    // "--stats" and turns no statistics on. Options go on after that word. A second "-o" is a
    // file: "-o x -o y" leaves the files "-o" and "y", two of them, and is refused by the one-file
    // rule. A "-" means standard input even after "--", unlike the options, and only a path such
    // as "./-" names a real file.
    const OutputRow rows[] = {
        {"no option", {"a", "b"}, Crunch, false, false, {"a", "b"}, {"a.pck", "b.pck"}, false},
        {"--stats", {"--stats", "a"}, Crunch, true, false, {"a"}, {"a.pck"}, false},
        {"--verify", {"--verify", "a"}, Crunch, false, true, {"a"}, {"a.pck"}, false},
        {"all three in one order", {"--stats", "--verify", "--optimal", "a"}, Crunch, true, true, {"a"}, {"a.pck"}, false},
        {"all three in another", {"--optimal", "--verify", "--stats", "a"}, Crunch, true, true, {"a"}, {"a.pck"}, false},
        {"--stats given again is a file", {"--stats", "--stats"}, Crunch, true, false, {"--stats"}, {"--stats.pck"}, false},
        {"--verify after a file is a file", {"a", "--verify"}, Crunch, false, false, {"a", "--verify"},
         {"a.pck", "--verify.pck"}, false},
        {"-o names the output", {"-o", "gfx.pck", "gfx.bin"}, Crunch, false, false, {"gfx.bin"}, {"gfx.pck"}, false},
        {"-o among the others", {"--stats", "-o", "out", "--verify", "in"}, Crunch, true, true, {"in"}, {"out"}, false},
        {"-o takes any word as the name", {"-o", "--stats", "a"}, Crunch, false, false, {"a"}, {"--stats"}, false},
        {"-o - is standard output", {"-o", "-", "a"}, Crunch, false, false, {"a"}, {"-"}, true},
        {"-o with no file", {"-o", "out"}, Crunch, false, false, {}, {}, false},
        {"-c", {"-c", "a"}, Crunch, false, false, {"a"}, {"-"}, true},
        {"--stdout", {"--stdout", "--stats", "a"}, Crunch, true, false, {"a"}, {"-"}, true},
        {"- reads standard input and writes standard output", {"-"}, Crunch, false, false, {"-"}, {"-"}, true},
        {"- with -o writes the file", {"-o", "x.pck", "-"}, Crunch, false, false, {"-"}, {"x.pck"}, false},
        {"- after -- is still standard input", {"--", "-"}, Crunch, false, false, {"-"}, {"-"}, true},
        {"./- is a file", {"./-"}, Crunch, false, false, {"./-"}, {"./-.pck"}, false},
        {"-o given again is a file, then refused", {"-o", "x", "-o", "y"}, Misuse, false, false, {"-o", "y"}, {}, false,
         oneOnly},
        {"-o with two files", {"-o", "x", "a", "b"}, Misuse, false, false, {"a", "b"}, {}, false, oneOnly},
        {"-c with two files", {"-c", "a", "b"}, Misuse, false, false, {"a", "b"}, {}, true, oneOnly},
        {"- among two files", {"a", "-"}, Misuse, false, false, {"a", "-"}, {}, false, oneOnly},
        {"-o and -c", {"-o", "x", "-c", "a"}, Misuse, false, false, {"a"}, {}, false, "-o and -c exclude each other"},
        {"-o without a name", {"--stats", "-o"}, Misuse, true, false, {}, {}, false, "-o needs the name of the output"},
        {"help wins over a misuse after it", {"-h", "-o"}, Help, false, false, {}, {}, false},
    };
    for (const OutputRow& row : rows) {
        const CruncherArguments parsed = parseCruncherArguments(row.arguments);
        EXPECT_EQ(parsed.action, row.action) << row.name;
        EXPECT_EQ(parsed.stats, row.stats) << row.name;
        EXPECT_EQ(parsed.verify, row.verify) << row.name;
        EXPECT_EQ(parsed.files, row.files) << row.name;
        EXPECT_EQ(parsed.writesStandardOutput(), row.streamOnStandardOutput) << row.name;
        EXPECT_EQ(parsed.problem, row.problem) << row.name;
        // Output names have a meaning only when something will be crunched. In the other rows the
        // empty outputs list is a placeholder that is not compared.
        if (row.action == Crunch) {
            Args outputs;
            for (const std::string& file : parsed.files) {
                // Without "-o" or "-c" the name is the file's own with ".pck" added, even if the
                // file is called "--stats". The exception is "-", whose stream goes to "-" unless
                // "-o" names a file.
                outputs.push_back(parsed.outputFor(file));
            }
            EXPECT_EQ(outputs, row.outputs) << row.name;
        }
    }
}

} // namespace
} // namespace crunch

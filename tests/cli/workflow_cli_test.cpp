// workflow_cli_test - --stats, --verify, -o, -c and the standard streams of both built programs.
// SPDX-License-Identifier: Zlib
//
// Every row runs one program in a fresh folder holding the files below, with standard input from
// a file kept elsewhere, and checks the exact bytes on standard output and on standard error, the
// exit status, the names in the folder afterwards and the contents of the files it names.
#include "process_runner.h"
#include "stream_builder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

using Names = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

enum class Program { Cruncher, Uncruncher };

std::string usageText(const std::string& program)
{
    return readFileBytes(std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "usage" / (program + ".txt"));
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

const std::string abcStream = text(workedStream("abc").stream);
const std::string twelveStream = text(workedStream("abcabcabcabc").stream);
// Written by hand, not by the cruncher: a long-form match at distance 1 and two bytes after the end.
const std::string foreignStream =
    text(StreamBuilder().literal('z').bit(1).longOffset(0).gamma(1).endMarker().stream()) + "\x55\x66";
const std::string damagedStream = twelveStream.substr(0, 5);

std::string report(const std::string& name, int original, int crunched)
{
    return "Crunching " + name + "...\n\nOriginal size:" + std::to_string(original) +
           "\nCrunched size:" + std::to_string(crunched) + "\n";
}

std::string stats(int stream, int literals, int matches, int repeats, int gap)
{
    return "Stream size:" + std::to_string(stream) + "\nLiterals:" + std::to_string(literals) +
           "\nMatches:" + std::to_string(matches) + "\nRepeats:" + std::to_string(repeats) +
           "\nIn-place gap:" + std::to_string(gap) + "\n";
}

// Worked out in docs/FORMAT.md's byte tables and the in-place unit tests.
const std::string abcReport = report("abc", 3, 11);
const std::string abcStats = stats(7, 3, 0, 0, 4);
const std::string twelveReport = report("twelve", 12, 13);
const std::string twelveStats = stats(9, 3, 1, 0, 3);

// The folder every row starts from; the files stay as they are unless filesAfter says otherwise.
const Files startingFiles = {
    {"abc", "abc"}, {"twelve", "abcabcabcabc"}, {"twelve.pck", twelveStream},
    {"foreign.pck", foreignStream}, {"damaged.pck", damagedStream},
};
const Names startingNames = {"abc", "damaged.pck", "foreign.pck", "twelve", "twelve.pck"};

Names with(Names names, const Names& more)
{
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

struct Row {
    const char* name;
    Program program;
    Names args;
    std::string standardInput;  // the bytes standard input holds
    int exitStatus;
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error, byte for byte
    Names entriesAfter;
    Files filesAfter = {};
};

std::vector<Row> rows()
{
    const std::string cruncherUsage = usageText("cruncher");
    const std::string oneOnly = "-o, -c and - take one file only\n" + cruncherUsage;
    const Names untouched = startingNames;
    const Names withAbcPck = with(startingNames, {"abc.pck"});
    using enum Program;
    return {
        // --stats and --verify: the report as always, the figures after it.
        {"cruncher --stats", Cruncher, {"--stats", "abc"}, "", 0, abcReport + abcStats, "", withAbcPck,
         {{"abc.pck", abcStream}}},
        {"cruncher --stats, two files", Cruncher, {"--stats", "abc", "twelve"}, "", 0,
         abcReport + abcStats + twelveReport + twelveStats, "", withAbcPck,
         {{"abc.pck", abcStream}, {"twelve.pck", twelveStream}}},
        {"cruncher --verify prints what it always printed", Cruncher, {"--verify", "abc", "twelve"}, "", 0,
         abcReport + twelveReport, "", withAbcPck, {{"abc.pck", abcStream}}},
        {"cruncher options in one order", Cruncher, {"--verify", "--stats", "--optimal", "twelve"}, "", 0,
         twelveReport + twelveStats, "", untouched},
        {"cruncher options in another", Cruncher, {"--optimal", "--stats", "--verify", "twelve"}, "", 0,
         twelveReport + twelveStats, "", untouched},
        {"cruncher --stats after a file is a file", Cruncher, {"abc", "--stats"}, "", 1,
         abcReport + "Unable to open file\n", "", withAbcPck, {{"abc.pck", abcStream}}},

        // -o: one file, under another name.
        {"cruncher -o", Cruncher, {"-o", "gfx.pck", "abc"}, "", 0, abcReport, "", with(startingNames, {"gfx.pck"}),
         {{"gfx.pck", abcStream}}},
        {"cruncher -o with --stats", Cruncher, {"--stats", "-o", "out", "--verify", "abc"}, "", 0,
         abcReport + abcStats, "", with(startingNames, {"out"}), {{"out", abcStream}}},
        {"cruncher -o with two files", Cruncher, {"-o", "x.pck", "abc", "twelve"}, "", 1, oneOnly, "", untouched},
        {"cruncher -o without a name", Cruncher, {"--stats", "-o"}, "", 1,
         "-o needs the name of the output\n" + cruncherUsage, "", untouched},
        {"cruncher -o and -c", Cruncher, {"-o", "x.pck", "-c", "abc"}, "", 1,
         "-o and -c exclude each other\n" + cruncherUsage, "", untouched},
        {"cruncher -o with no file", Cruncher, {"-o", "x.pck"}, "", 0, "Nothing to compress!!", "", untouched},
        {"cruncher -o naming the input itself", Cruncher, {"-o", "abc", "abc"}, "", 1, "", "", untouched},

        // Standard output carries the stream; the report and every message go to standard error.
        {"cruncher -c", Cruncher, {"-c", "abc"}, "", 0, abcStream, abcReport, untouched},
        {"cruncher --stdout --stats --verify", Cruncher, {"--stdout", "--stats", "--verify", "twelve"}, "", 0,
         twelveStream, twelveReport + twelveStats, untouched},
        {"cruncher -o -", Cruncher, {"-o", "-", "abc"}, "", 0, abcStream, abcReport, untouched},
        {"cruncher -c with two files", Cruncher, {"-c", "abc", "twelve"}, "", 1, "", oneOnly, untouched},
        {"cruncher -c with a missing file", Cruncher, {"-c", "missing"}, "", 1, "", "Unable to open file\n", untouched},
        {"cruncher -c with no file", Cruncher, {"-c"}, "", 0, "", "Nothing to compress!!", untouched},

        // - reads standard input to its end.
        {"cruncher -", Cruncher, {"-"}, "abc", 0, abcStream, report("-", 3, 11), untouched},
        {"cruncher - after --", Cruncher, {"--stats", "--", "-"}, "abcabcabcabc", 0, twelveStream,
         report("-", 12, 13) + twelveStats, untouched},
        {"cruncher - into a file", Cruncher, {"-o", "in.pck", "-"}, "abc", 0, report("-", 3, 11), "",
         with(startingNames, {"in.pck"}), {{"in.pck", abcStream}}},
        {"cruncher - of nothing", Cruncher, {"-"}, "", 0, text(workedStream("empty").stream), report("-", 0, 8),
         untouched},
        {"cruncher - among other files", Cruncher, {"abc", "-"}, "abc", 1, oneOnly, "", untouched},

        // The uncruncher: figures for any stream, data and messages kept apart.
        {"uncruncher --stats", Uncruncher, {"--stats", "twelve.pck", "out"}, "", 0, twelveStats, "",
         with(startingNames, {"out"}), {{"out", "abcabcabcabc"}}},
        {"uncruncher --stats of a stream written by hand", Uncruncher, {"--stats", "foreign.pck", "out"}, "", 0,
         stats(9, 1, 1, 0, 5), "", with(startingNames, {"out"}), {{"out", "zzzz"}}},
        {"uncruncher --stats of a damaged stream", Uncruncher, {"--stats", "damaged.pck", "out"}, "", 1,
         "Corrupted input file\n", "", untouched},
        {"uncruncher to standard output", Uncruncher, {"twelve.pck", "-"}, "", 0, "abcabcabcabc", "", untouched},
        {"uncruncher --stats to standard output", Uncruncher, {"--stats", "twelve.pck", "-"}, "", 0, "abcabcabcabc",
         twelveStats, untouched},
        {"uncruncher from standard input", Uncruncher, {"-", "out"}, twelveStream, 0, "", "",
         with(startingNames, {"out"}), {{"out", "abcabcabcabc"}}},
        {"uncruncher between the standard streams", Uncruncher, {"--stats", "-", "-"}, abcStream, 0, "abc", abcStats,
         untouched},
        {"uncruncher a damaged stream to standard output", Uncruncher, {"damaged.pck", "-"}, "", 1, "",
         "Corrupted input file\n", untouched},
        {"uncruncher a missing input to standard output", Uncruncher, {"missing", "-"}, "", 1, "",
         "Unable to open file", untouched},
        {"uncruncher a damaged standard input", Uncruncher, {"-", "out"}, damagedStream, 1, "Corrupted input file\n",
         "", untouched},
    };
}

TEST(Workflow, OptionsAndStandardStreams)
{
    ScratchDir inputs("workflow-inputs");
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("workflow");
        for (const auto& [name, bytes] : startingFiles) {
            dir.writeFile(name, bytes);
        }
        inputs.writeFile("standard-input", row.standardInput);
        StandardStreams streams;
        streams.input = inputs / "standard-input";
        streams.errors = StandardStreams::Errors::Captured;
        const ProcessResult r = runProgram(row.program == Program::Cruncher ? CRUNCHER_PATH : UNCRUNCHER_PATH,
                                           row.args, dir.path(), streams);
        EXPECT_EQ(r.exitStatus, row.exitStatus);
        EXPECT_EQ(r.output, row.output);
        EXPECT_EQ(r.errors, row.errors);
        EXPECT_EQ(dir.entries(), row.entriesAfter);
        Files expected = startingFiles;
        for (const auto& [name, bytes] : row.filesAfter) {
            expected[name] = bytes;
        }
        for (const auto& [name, bytes] : expected) {
            if (dir.exists(name)) {
                EXPECT_EQ(dir.readFile(name), bytes) << name;
            }
        }
    }
}

} // namespace
} // namespace crunch::testing

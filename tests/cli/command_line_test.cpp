// command_line_test - the options of both built programs: help, version, the end of options, file names.
// SPDX-License-Identifier: Zlib
#include "file_reader.h"
#include "process_runner.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

using Names = std::vector<std::string>;

enum class Program { Cruncher, Uncruncher };

// The expected help text is the content of usage/cruncher.txt or usage/uncruncher.txt under the
// test data folder, so a change to what --help prints needs the same change there.
std::string usageText(const std::string& program)
{
    return readFileBytes(std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "usage" / (program + ".txt"));
}

// The leading newline makes the blank line after "Crunching NAME...". The text fits both "abc" and
// "--help", since each holds three bytes that code as three literals.
const std::string abcReport = "\nOriginal size:3\nCrunched size:11\n";
const std::string version = CRUNCH_PROJECT_VERSION;

// Every row starts from a folder holding "abc" (the three bytes abc), "abc.pck" (their stream)
// and "--help" (the three bytes old).
struct Row {
    const char* name;
    Program program;
    Names args;
    int exitStatus;
    // Compared whole, so a missing final newline counts: "Nothing to compress!!" ends without one.
    std::string output;
    // Compared in order, so a row lists its names in byte order: "--help", then "-V", then "abc".
    Names entriesAfter;
    // A row may also name one of the three to give it new bytes, as the uncruncher row that writes
    // its output over "--help" does.
    std::map<std::string, std::string> filesAfter = {};  // besides those three, which stay as they were
};

// The stream of the three bytes old: three literals, as for abc.
const std::string oldStream("\x1F" "old" "\x00\xFF\xF0", 7);

// The rows pin down where options end. "-h" before a file prints the usage and crunches nothing,
// while "--help" after "abc" is crunched as a second file. After "--" even "-V" is a file name,
// and an unknown "-x" is taken as a file that cannot be opened, which gives exit status 1.
std::vector<Row> rows()
{
    const std::string cruncherUsage = usageText("cruncher");
    const std::string uncruncherUsage = usageText("uncruncher");
    const Names untouched = {"--help", "abc", "abc.pck"};
    using enum Program;
    return {
        {"cruncher --help", Cruncher, {"--help"}, 0, cruncherUsage, untouched},
        {"cruncher -h before files", Cruncher, {"-h", "abc"}, 0, cruncherUsage, untouched},
        {"cruncher --optimal --help", Cruncher, {"--optimal", "--help"}, 0, cruncherUsage, untouched},
        {"cruncher --version", Cruncher, {"--version"}, 0, "cruncher " + version + "\n", untouched},
        {"cruncher -V before files", Cruncher, {"-V", "abc"}, 0, "cruncher " + version + "\n", untouched},
        {"cruncher a file named --help after a file", Cruncher, {"abc", "--help"}, 0,
         "Crunching abc...\n" + abcReport + "Crunching --help...\n" + abcReport,
         {"--help", "--help.pck", "abc", "abc.pck"}, {{"--help.pck", oldStream}}},
        {"cruncher -- makes --help a file", Cruncher, {"--", "--help"}, 0, "Crunching --help...\n" + abcReport,
         {"--help", "--help.pck", "abc", "abc.pck"}, {{"--help.pck", oldStream}}},
        {"cruncher -- alone", Cruncher, {"--"}, 0, "Nothing to compress!!", untouched},
        {"cruncher an unknown option is a file", Cruncher, {"-x", "abc"}, 1, "Unable to open file\n", untouched},
        {"uncruncher --help", Uncruncher, {"--help"}, 0, uncruncherUsage, untouched},
        {"uncruncher -h before files", Uncruncher, {"-h", "abc.pck", "out"}, 0, uncruncherUsage, untouched},
        {"uncruncher --version", Uncruncher, {"--version"}, 0, "uncruncher " + version + "\n", untouched},
        {"uncruncher -V before files", Uncruncher, {"-V", "abc.pck", "out"}, 0, "uncruncher " + version + "\n",
         untouched},
        {"uncruncher an output named --help", Uncruncher, {"abc.pck", "--help"}, 0, "", untouched,
         {{"--help", "abc"}}},
        {"uncruncher -- then the files", Uncruncher, {"--", "abc.pck", "-V"}, 0, "", {"--help", "-V", "abc", "abc.pck"},
         {{"-V", "abc"}}},
        {"uncruncher -- and one file", Uncruncher, {"--", "abc.pck"}, 1,
         "Nothing to decompress!!\nUsage:\nuncruncher inputfile outputfile\n", untouched},
        {"uncruncher an unknown option is the input", Uncruncher, {"-x", "out"}, 1, "Unable to open file", untouched},
    };
}

// A failed expectation does not end the loop, so one run shows every row that differs, each under
// its name.
TEST(CommandLine, OptionsAndFileNames)
{
    const std::string abcStream = workedStream("abc").streamText();
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        ScratchDir dir("command-line");
        // This map is first the folder's setup and later the expected content. A row that changes
        // nothing therefore still has all three files read back and compared.
        std::map<std::string, std::string> files = {{"abc", "abc"}, {"abc.pck", abcStream}, {"--help", "old"}};
        for (const auto& [name, bytes] : files) {
            dir.writeFile(name, bytes);
        }
        const ProcessResult r =
            runProgram(row.program == Program::Cruncher ? CRUNCHER_PATH : UNCRUNCHER_PATH, row.args, dir.path());
        EXPECT_EQ(r.exitStatus, row.exitStatus);
        EXPECT_EQ(r.output, row.output);
        EXPECT_EQ(dir.entries(), row.entriesAfter);
        for (const auto& [name, bytes] : row.filesAfter) {
            // Replaces or adds: for the output named "--help" the expected bytes go from "old" to
            // "abc", while "--help.pck" becomes a fourth entry.
            files[name] = bytes;
        }
        for (const auto& [name, bytes] : files) {
            EXPECT_EQ(dir.readFile(name), bytes) << name;
        }
    }
}

} // namespace
} // namespace crunch::testing

// cruncher_cli_test - the built cruncher in scratch folders: report text, exit status, files left.
// SPDX-License-Identifier: Zlib
#include "process_runner.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

using Names = std::vector<std::string>;

// The path appears exactly as it was passed. crunchedSize is the number the program prints, which
// the tests keep apart from the length of the .pck file: the expected bytes come from
// streamText().
std::string report(const std::string& path, int originalSize, int crunchedSize)
{
    return "Crunching " + path + "...\n\nOriginal size:" + std::to_string(originalSize) +
           "\nCrunched size:" + std::to_string(crunchedSize) + "\n";
}

// The name of each worked stream is also its file name and the argument, so a new one needs a name
// that is valid in a folder.
TEST(CruncherCli, WorkedInputs)
{
    for (const WorkedStream& w : workedStreams()) {
        ScratchDir dir("cruncher-worked-" + w.name);
        dir.writeFile(w.name, w.input);
        const ProcessResult r = runProgram(CRUNCHER_PATH, {w.name}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << w.name;
        EXPECT_EQ(r.output, report(w.name, static_cast<int>(w.input.size()), w.reportedSize)) << w.name;
        // The outer parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(dir.entries(), (Names{w.name, w.name + ".pck"})) << w.name;
        EXPECT_EQ(dir.readFile(w.name + ".pck"), w.streamText()) << w.name;
    }
}

TEST(CruncherCli, SeveralFilesInOneRun)
{
    ScratchDir dir("cruncher-several");
    dir.writeFile("abc", "abc");
    dir.writeFile("aaaa", "aaaa");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"abc", "aaaa"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    // Reports follow the order of the arguments, abc before aaaa, whereas the folder listing below
    // is in name order.
    EXPECT_EQ(r.output, report("abc", 3, 11) + report("aaaa", 4, 10));
    EXPECT_EQ(dir.entries(), (Names{"aaaa", "aaaa.pck", "abc", "abc.pck"}));
    EXPECT_EQ(dir.readFile("abc.pck"), workedStream("abc").streamText());
    EXPECT_EQ(dir.readFile("aaaa.pck"), workedStream("aaaa").streamText());
}

TEST(CruncherCli, NoArguments)
{
    ScratchDir dir("cruncher-no-arguments");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "Nothing to compress!!");
    EXPECT_EQ(dir.entries(), Names{});
}

// File b is never created. The run must keep the finished a.pck, end at b with status 1 and not go
// on to c, so there is no c.pck.
TEST(CruncherCli, StopsAtTheFirstMissingFile)
{
    ScratchDir dir("cruncher-a-b-c");
    dir.writeFile("a", "a");
    dir.writeFile("c", "c");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"a", "b", "c"}, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.output, report("a", 1, 9) + "Unable to open file\n");
    EXPECT_EQ(dir.entries(), (Names{"a", "a.pck", "c"}));
    EXPECT_EQ(dir.readFile("a.pck"), workedStream("a").streamText());
}

// Every file below the scratch folder, as relative paths, sorted.
Names allFiles(const ScratchDir& dir)
{
    Names names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        // Without this test the folder "sub" would be listed beside "sub/x.txt".
        if (!entry.is_directory()) {
            // The generic form has forward slashes on Windows too, as the expected names do.
            names.push_back(std::filesystem::relative(entry.path(), dir.path()).generic_string());
        }
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CruncherCli, OutputNameAppendsPckToThePathAsPassed)
{
    struct Case {
        std::string file;      // created inside the scratch folder
        std::string argument;  // as passed and printed
        std::string output;    // expected, relative to the scratch folder
    };
    const Case cases[] = {
        {"notes.txt", "notes.txt", "notes.txt.pck"},
        {"my notes", "my notes", "my notes.pck"},
        {"file.pck", "file.pck", "file.pck.pck"},
        {"sub/x.txt", "./sub/x.txt", "sub/x.txt.pck"},
    };
    for (const Case& c : cases) {
        ScratchDir dir("cruncher-names");
        // Makes "sub" for "sub/x.txt"; for a plain name the parent is the scratch folder, and an
        // existing folder is no error.
        std::filesystem::create_directories((dir / c.file).parent_path());
        dir.writeFile(c.file, "abc");
        const ProcessResult r = runProgram(CRUNCHER_PATH, {c.argument}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << c.argument;
        EXPECT_EQ(r.output, report(c.argument, 3, 11)) << c.argument;
        Names expected{c.file, c.output};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(allFiles(dir), expected) << c.argument;
        EXPECT_EQ(dir.readFile(c.output), workedStream("abc").streamText()) << c.argument;
    }
}

TEST(CruncherCli, CrunchingAgainOverwritesWithIdenticalBytes)
{
    ScratchDir dir("cruncher-twice");
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // The 37 different lines take 1396 bytes and then repeat, near enough for matches, whose
        // distance may reach 2046.
        text += "line " + std::to_string(i % 37) + " of a text that repeats itself\n";
    }
    dir.writeFile("text", text);
    dir.writeFile("text.pck", std::string(20000, 'x'));  // a stale, longer output
    const ProcessResult first = runProgram(CRUNCHER_PATH, {"text"}, dir.path());
    // Read before the second run, which replaces the file.
    const std::string firstStream = dir.readFile("text.pck");
    const ProcessResult second = runProgram(CRUNCHER_PATH, {"text"}, dir.path());
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(dir.readFile("text.pck"), firstStream);
    // The text is 7540 bytes, so the stream must stay below 1885. Comparing the two runs alone
    // would miss a tail of the stale 20000 bytes left by both; this limit catches it.
    EXPECT_LT(firstStream.size(), text.size() / 4);
    EXPECT_EQ(dir.entries(), (Names{"text", "text.pck"}));
}

} // namespace
} // namespace crunch::testing

// cruncher_cli_test - the built cruncher in scratch folders: report text, exit status, files left.
// SPDX-License-Identifier: Zlib
#include "process_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

using Names = std::vector<std::string>;

std::string report(const std::string& path, int originalSize, int crunchedSize)
{
    return "Crunching " + path + "...\n\nOriginal size:" + std::to_string(originalSize) +
           "\nCrunched size:" + std::to_string(crunchedSize) + "\n";
}

struct WorkedInput {
    const char* name;
    std::string content;
    std::string stream;
    int crunchedSize;  // (58 + token bits) / 8 + 1
};

const WorkedInput workedInputs[] = {
    {"empty", "", std::string("\xFF\x00\xFF\x80", 4), 8},
    {"a", "a", std::string("\x7F\x61\x00\xFF\xC0", 5), 9},
    {"abc", "abc", std::string("\x1F\x61\x62\x63\x00\xFF\xF0", 7), 11},
    {"aaaa", "aaaa", std::string("\x67\x61\x00\x00\xFF\xFC", 6), 10},
    {"abcabcabcabc", "abcabcabcabc", std::string("\x1E\x61\x62\x63\x02\x1F\x00\xFF\xF0", 9), 13},
};

TEST(CruncherCli, WorkedInputs)
{
    for (const WorkedInput& w : workedInputs) {
        ScratchDir dir(std::string("cruncher-worked-") + w.name);
        dir.writeFile(w.name, w.content);
        const ProcessResult r = runProgram(CRUNCHER_PATH, {w.name}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << w.name;
        EXPECT_EQ(r.output, report(w.name, static_cast<int>(w.content.size()), w.crunchedSize)) << w.name;
        EXPECT_EQ(dir.entries(), (Names{w.name, std::string(w.name) + ".pck"})) << w.name;
        EXPECT_EQ(dir.readFile(std::string(w.name) + ".pck"), w.stream) << w.name;
    }
}

TEST(CruncherCli, SeveralFilesInOneRun)
{
    ScratchDir dir("cruncher-several");
    dir.writeFile("abc", "abc");
    dir.writeFile("aaaa", "aaaa");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"abc", "aaaa"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, report("abc", 3, 11) + report("aaaa", 4, 10));
    EXPECT_EQ(dir.entries(), (Names{"aaaa", "aaaa.pck", "abc", "abc.pck"}));
    EXPECT_EQ(dir.readFile("abc.pck"), workedInputs[2].stream);
    EXPECT_EQ(dir.readFile("aaaa.pck"), workedInputs[3].stream);
}

TEST(CruncherCli, NoArguments)
{
    ScratchDir dir("cruncher-no-arguments");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "Nothing to compress!!");
    EXPECT_EQ(dir.entries(), Names{});
}

TEST(CruncherCli, StopsAtTheFirstMissingFile)
{
    ScratchDir dir("cruncher-a-b-c");
    dir.writeFile("a", "a");
    dir.writeFile("c", "c");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"a", "b", "c"}, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.output, report("a", 1, 9) + "Unable to open file\n");
    EXPECT_EQ(dir.entries(), (Names{"a", "a.pck", "c"}));
    EXPECT_EQ(dir.readFile("a.pck"), workedInputs[1].stream);
}

// Every file below the scratch folder, as relative paths, sorted.
Names allFiles(const ScratchDir& dir)
{
    Names names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_directory()) {
            names.push_back(std::filesystem::relative(entry.path(), dir.path()).generic_string());
        }
    }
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
        std::filesystem::create_directories((dir / c.file).parent_path());
        dir.writeFile(c.file, "abc");
        const ProcessResult r = runProgram(CRUNCHER_PATH, {c.argument}, dir.path());
        EXPECT_EQ(r.exitStatus, 0) << c.argument;
        EXPECT_EQ(r.output, report(c.argument, 3, 11)) << c.argument;
        Names expected{c.file, c.output};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(allFiles(dir), expected) << c.argument;
        EXPECT_EQ(dir.readFile(c.output), workedInputs[2].stream) << c.argument;
    }
}

TEST(CruncherCli, CrunchingAgainOverwritesWithIdenticalBytes)
{
    ScratchDir dir("cruncher-twice");
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "line " + std::to_string(i % 37) + " of a text that repeats itself\n";
    }
    dir.writeFile("text", text);
    dir.writeFile("text.pck", std::string(20000, 'x'));  // a stale, longer output
    const ProcessResult first = runProgram(CRUNCHER_PATH, {"text"}, dir.path());
    const std::string firstStream = dir.readFile("text.pck");
    const ProcessResult second = runProgram(CRUNCHER_PATH, {"text"}, dir.path());
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(dir.readFile("text.pck"), firstStream);
    EXPECT_LT(firstStream.size(), text.size() / 4);
    EXPECT_EQ(dir.entries(), (Names{"text", "text.pck"}));
}

} // namespace
} // namespace crunch::testing

// output_file_test - where outputs go and what the final name holds at every step of writing one.
// SPDX-License-Identifier: Zlib
#include "output_file.h"
#include "output_target.h"
#include "process_runner.h"
#include "utf8_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace crunch {
namespace {

namespace fs = std::filesystem;

// Checks where an output path leads and which files exist while an output is written, closed,
// discarded or dropped. Each test works in a scratch folder that already holds the directory
// "sub". The target tests resolve links without writing, while the others drive an OutputFile
// through open, write and close and look at both the final name and its ".tmp" neighbour.
class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() { fs::create_directories(dir / "sub"); }

    void put(const std::string& name, const std::string& bytes) const { dir.writeFile(name, bytes); }
    [[nodiscard]] std::string contents(const std::string& name) const { return dir.readFile(name); }
    [[nodiscard]] bool exists(const std::string& name) const { return dir.exists(name); }
    [[nodiscard]] std::string path(const std::string& name) const { return utf8FromPath(dir / name); }

    testing::ScratchDir dir{"output-file"};
    // Bound to the path inside dir, so dir must stay declared first: members are initialized in
    // declaration order.
    const fs::path& folder = dir.path();
};

void writeText(OutputFile& file, const std::string& text)
{
    file.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

#ifndef _WIN32
// POSIX: symbolic links made freely, devices, /proc.
TEST_F(OutputFileTest, TargetsFollowLinksToTheFileTheyName)
{
    put("regular", "x");
    // A relative link target is resolved from the folder holding the link, not from the working
    // directory.
    fs::create_symlink("regular", folder / "link");
    fs::create_symlink("link", folder / "link-to-link");
    fs::create_symlink("sub/new", folder / "dangling");
    fs::create_symlink(folder / "regular", folder / "absolute-link");
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    fs::create_symlink("/proc/self/fd/1", folder / "to-proc");
    struct Case {
        std::string name;
        OutputKind kind;
        fs::path file;
    };
    // A dangling link still leads to the name it points at, so "dangling" gives sub/new as Absent.
    // Directories, link loops and links into /proc are InPlace and keep the path they were given.
    const std::vector<Case> cases = {
        {"missing", OutputKind::Absent, folder / "missing"},
        {"regular", OutputKind::Regular, folder / "regular"},
        {"link", OutputKind::Regular, folder / "regular"},
        {"link-to-link", OutputKind::Regular, folder / "regular"},
        {"absolute-link", OutputKind::Regular, folder / "regular"},
        {"dangling", OutputKind::Absent, folder / "sub/new"},
        {"sub", OutputKind::InPlace, folder / "sub"},
        {"loop-a", OutputKind::InPlace, folder / "loop-a"},
        {"to-proc", OutputKind::InPlace, folder / "to-proc"},
    };
    for (const Case& c : cases) {
        const OutputTarget target = findOutputTarget(folder / c.name);
        EXPECT_EQ(target.kind, c.kind) << c.name;
        EXPECT_EQ(target.file.lexically_normal(), c.file.lexically_normal()) << c.name;
    }
    EXPECT_EQ(findOutputTarget("/dev/null").kind, OutputKind::InPlace);
    EXPECT_EQ(findOutputTarget("/dev/stdout").kind, OutputKind::InPlace);
    EXPECT_EQ(findOutputTarget("/dev/stdout").file, fs::path("/dev/stdout"));
}
#endif

TEST_F(OutputFileTest, TemporaryNamesSitBesideTheFile)
{
    EXPECT_EQ(temporaryName("dir/out.pck", 0), fs::path("dir/out.pck.tmp"));
    EXPECT_EQ(temporaryName("dir/out.pck", 1), fs::path("dir/out.pck.tmp1"));
    EXPECT_EQ(temporaryName("out", 12), fs::path("out.tmp12"));
}

// Until close() the final name holds the old file; afterwards the whole new one.
TEST_F(OutputFileTest, TheFinalNameChangesOnlyAtClose)
{
    put("out", "old");
    OutputFile file;
    ASSERT_TRUE(file.open(path("out")));
    writeText(file, "new ");
    EXPECT_TRUE(exists("out.tmp"));
    writeText(file, "contents");
    EXPECT_EQ(contents("out"), "old");
    // Read while the output is still open, so both writes must already be visible in the temporary
    // file before close().
    EXPECT_EQ(contents("out.tmp"), "new contents");
    ASSERT_TRUE(file.close());
    EXPECT_EQ(contents("out"), "new contents");
    EXPECT_FALSE(exists("out.tmp"));
}

TEST_F(OutputFileTest, DiscardAndAbandonLeaveTheOldFile)
{
    put("out", "old");
    {
        OutputFile file;
        ASSERT_TRUE(file.open(path("out")));
        writeText(file, "partial");
        file.discard();
        // Checked inside the scope, so discard() itself must have removed the file, not the
        // destructor.
        EXPECT_FALSE(exists("out.tmp"));
    }
    {
        // Neither closed nor discarded: leaving the scope has to remove the temporary file.
        OutputFile abandoned;
        ASSERT_TRUE(abandoned.open(path("out")));
        writeText(abandoned, "partial");
    }
    EXPECT_EQ(contents("out"), "old");
    EXPECT_FALSE(exists("out.tmp"));
    // Counting entries also catches a leftover under some other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);  // out and sub
}

TEST_F(OutputFileTest, AFolderThatCannotHoldTheOutputLeavesNothing)
{
    OutputFile file;
    EXPECT_FALSE(file.open(path("missing/out")));
    // After a failed open, close() must report failure too, and the missing folder must not be
    // created.
    EXPECT_FALSE(file.close());
    EXPECT_FALSE(exists("missing"));
}

TEST_F(OutputFileTest, ReopeningAbandonsTheFirstOutput)
{
    OutputFile file;
    ASSERT_TRUE(file.open(path("first")));
    writeText(file, "1");
    // Opening again without close() drops the first output: neither its final name nor its
    // temporary file may remain, and close() then completes only the second.
    ASSERT_TRUE(file.open(path("second")));
    writeText(file, "2");
    ASSERT_TRUE(file.close());
    EXPECT_FALSE(exists("first"));
    EXPECT_FALSE(exists("first.tmp"));
    EXPECT_EQ(contents("second"), "2");
}

} // namespace
} // namespace crunch

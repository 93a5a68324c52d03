// output_replacement_test - how both programs put an output in place: links, permission bits, names in the way.
// SPDX-License-Identifier: Zlib
//
// A regular output is written under NAME.tmp and renamed over NAME; these cases check what
// that must keep: a symbolic link stays a link and the file it names is replaced, an existing
// output keeps its permission bits, a file already called NAME.tmp is never touched, and
// outputs that are not regular files are written as they are. POSIX only: the cases need
// symbolic links, permission bits, a umask, FIFOs and /dev/stdout.
#ifndef _WIN32
#include "file_reader.h"
#include "process_runner.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crunch::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string abcStream = workedStream("abc").streamText();

// Runs the uncruncher on the abc stream in dir, expecting it to succeed silently.
void expandAbcInto(const ScratchDir& dir, const std::string& output)
{
    dir.writeFile("abc.pck", abcStream);
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"abc.pck", output}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "");
}

fs::perms permissionsOf(const fs::path& path) { return fs::status(path).permissions(); }

TEST(OutputReplacement, SymbolicLinksStayLinksAndTheFileTheyNameIsReplaced)
{
    struct Case {
        const char* name;
        const char* linkText;   // where out points
        const char* targetFile; // that file, from the scratch folder
        bool targetExists;
    };
    const Case cases[] = {
        {"beside", "target", "target", true},
        {"dangling", "made", "made", false},
        {"other-folder", "sub/target", "sub/target", true},
        {"chain", "hop", "target", true},  // out -> hop -> target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir(std::string("replace-link-") + c.name);
        fs::create_directory(dir / "sub");
        if (c.targetExists) {
            dir.writeFile(c.targetFile, "old contents");
        }
        if (std::string(c.name) == "chain") {
            fs::create_symlink("target", dir / "hop");
        }
        fs::create_symlink(c.linkText, dir / "out");

        expandAbcInto(dir, "out");

        ASSERT_TRUE(fs::is_symlink(dir / "out"));
        EXPECT_EQ(fs::read_symlink(dir / "out"), fs::path(c.linkText));
        EXPECT_EQ(dir.readFile(c.targetFile), "abc");
        EXPECT_EQ(fs::symlink_status(dir / c.targetFile).type(), fs::file_type::regular);
        // No temporary file is left in either folder.
        for (const fs::path& folder : {dir.path(), dir / "sub"}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            }
        }
    }
}

TEST(OutputReplacement, CruncherReplacesTheFileItsOutputLinkNames)
{
    ScratchDir dir("replace-cruncher-link");
    dir.writeFile("abc", "abc");
    dir.writeFile("kept.pck", "old stream");
    fs::create_symlink("kept.pck", dir / "abc.pck");
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"abc"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(dir.entries(), (Names{"abc", "abc.pck", "kept.pck"}));
    EXPECT_TRUE(fs::is_symlink(dir / "abc.pck"));
    EXPECT_EQ(dir.readFile("kept.pck"), abcStream);
    EXPECT_EQ(dir.readFile("abc"), "abc");
}

TEST(OutputReplacement, AnExistingOutputKeepsItsPermissionBits)
{
    const fs::perms modes[] = {
        fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::set_gid,
    };
    for (const fs::perms mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScratchDir dir("replace-mode");
        dir.writeFile("out", "old");
        fs::permissions(dir / "out", mode);
        expandAbcInto(dir, "out");
        EXPECT_EQ(dir.readFile("out"), "abc");
        EXPECT_EQ(permissionsOf(dir / "out"), mode);

        dir.writeFile("abc", "abc");
        dir.writeFile("abc.pck", "old");
        fs::permissions(dir / "abc.pck", mode);
        EXPECT_EQ(runProgram(CRUNCHER_PATH, {"abc"}, dir.path()).exitStatus, 0);
        EXPECT_EQ(dir.readFile("abc.pck"), abcStream);
        EXPECT_EQ(permissionsOf(dir / "abc.pck"), mode);
    }
}

TEST(OutputReplacement, ANewOutputGetsTheDefaultPermissionBits)
{
    const mode_t umaskBits = ::umask(0);
    ::umask(umaskBits);  // the programs inherit this process's umask
    const auto expected = static_cast<fs::perms>(0666 & ~umaskBits);
    ScratchDir dir("replace-new-mode");
    expandAbcInto(dir, "out");
    EXPECT_EQ(permissionsOf(dir / "out"), expected);
    dir.writeFile("abc", "abc");
    EXPECT_EQ(runProgram(CRUNCHER_PATH, {"abc"}, dir.path()).exitStatus, 0);
    EXPECT_EQ(permissionsOf(dir / "abc.pck"), expected);
}

// The output is a new file under the old name: other hard links keep the old contents.
TEST(OutputReplacement, OtherHardLinksOfAnOutputKeepTheOldFile)
{
    ScratchDir dir("replace-hard-link");
    dir.writeFile("out", "old");
    fs::create_hard_link(dir / "out", dir / "other");
    expandAbcInto(dir, "out");
    EXPECT_EQ(dir.readFile("out"), "abc");
    EXPECT_EQ(dir.readFile("other"), "old");
    EXPECT_EQ(fs::hard_link_count(dir / "other"), 1u);
}

TEST(OutputReplacement, NamesInTheWayOfTheTemporaryFileAreNotTouched)
{
    ScratchDir dir("replace-names-taken");
    dir.writeFile("out.tmp", "mine");
    dir.writeFile("victim", "precious");
    fs::create_symlink("victim", dir / "out.tmp1");
    fs::create_directory(dir / "out.tmp2");
    expandAbcInto(dir, "out");
    EXPECT_EQ(dir.readFile("out"), "abc");
    EXPECT_EQ(dir.entries(), (Names{"abc.pck", "out", "out.tmp", "out.tmp1", "out.tmp2", "victim"}));
    EXPECT_EQ(dir.readFile("out.tmp"), "mine");
    EXPECT_EQ(dir.readFile("victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir / "out.tmp1"));
}

// /dev/stdout leads through /proc to the program's own standard output, here a pipe.
TEST(OutputReplacement, StandardOutputIsWrittenAsItIs)
{
    ScratchDir dir("replace-stdout");
    dir.writeFile("abc.pck", abcStream);
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"abc.pck", "/dev/stdout"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "abc");
    EXPECT_EQ(dir.entries(), Names{"abc.pck"});
}

TEST(OutputReplacement, AFifoIsWrittenAsItIs)
{
    ScratchDir dir("replace-fifo");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
    std::string received;
    std::thread reader([&] { received = readFileBytes(dir / "pipe"); });
    expandAbcInto(dir, "pipe");
    // Should the program not have opened the FIFO, this releases the reader (to an empty read).
    const int writer = ::open((dir / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
        ::close(writer);
    }
    reader.join();
    EXPECT_EQ(received, "abc");
    EXPECT_EQ(dir.entries(), (Names{"abc.pck", "pipe"}));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

} // namespace
} // namespace crunch::testing
#endif

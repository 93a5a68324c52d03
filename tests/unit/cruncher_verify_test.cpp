// cruncher_verify_test - --verify catches a stream damaged between writing it and reading it back.
// SPDX-License-Identifier: Zlib
//
// The damage comes through the cruncher's read-back seam, the way a failing disk or a file system
// bug would deliver it, so the test needs no race with the file system.
#include "cruncher.h"
#include "cruncher_arguments.h"
#include "output_file.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::ScratchDir;

// Runs the cruncher with verification on and alters the stream between its being read back and its
// being compared. The read-back filter receives the loaded bytes, so the file on disk stays intact
// and only the cruncher's view of it is damaged. The tests then check the exit status, the exact
// messages and the folder's entries, which show whether a stream or a temporary file was left
// behind. The last test exercises the same refusal directly on OutputFile, without a cruncher.
const std::string abcReport = "\nOriginal size:3\nCrunched size:11\n";

struct Damage {
    const char* name;
    std::function<void(LoadedFile&)> apply;
};

// The stream of "abc" is 1F 61 62 63 00 FF F0. The first row turns the literal 0x61 into 0x60. The
// second turns 0x1F into 0x0F, so the flag that opens the end marker reads as a fourth literal.
// The last two change only the size and leave the buffer alone.
const Damage damages[] = {
    {"a flipped bit in a literal", [](LoadedFile& f) { f.data[1] ^= 0x01; }},
    {"a flipped bit in a flag byte", [](LoadedFile& f) { f.data[0] ^= 0x10; }},
    {"a lost last byte", [](LoadedFile& f) { --f.size; }},
    {"nothing read back", [](LoadedFile& f) { f.size = 0; }},
};

// Runs the cruncher's loop over names in folder with --verify (and --stats when asked), as the
// program does, damaging the stream read back for the damaged-th file (0 for the first).
struct VerifyRun {
    int status;
    std::string messages;
};

// Goes through parseCruncherArguments() and crunchFiles(), so the order of files and the stop
// after a failure are those of the real loop. The stream for names[damaged] is the one altered.
VerifyRun crunchWithDamage(const ScratchDir& folder, const std::vector<std::string>& names, int damaged,
                     const Damage& damage, bool stats = false)
{
    std::vector<std::string> arguments = {"--verify"};
    if (stats) {
        arguments.push_back("--stats");
    }
    for (const std::string& name : names) {
        arguments.push_back((folder / name).string());
    }
    const CruncherArguments parsed = parseCruncherArguments(arguments);
    std::ostringstream messages;
    Cruncher cruncher({parsed.mode, parsed.stats, parsed.verify}, messages);
    int readBacks = 0;
    // Called once for each stream read back. The counter is compared before it is raised, so
    // damaged = 1 hits the second file. The lambda refers to locals of this function, which
    // outlive the crunchFiles() call below.
    cruncher.setReadBackFilter([&](LoadedFile& readBack) {
        if (readBacks++ == damaged) {
            damage.apply(readBack);
        }
    });
    const int status = crunchFiles(cruncher, parsed);
    return {status, messages.str()};
}

TEST(CruncherVerify, AStreamDamagedOnTheWayBackIsCaughtAndRemoved)
{
    for (const Damage& damage : damages) {
        // A folder of its own for each kind of damage, so that leftovers of one round cannot
        // appear in the entries of the next.
        ScratchDir folder(std::string("verify-") + damage.name);
        folder.writeFile("abc", "abc");
        const VerifyRun run = crunchWithDamage(folder, {"abc"}, 0, damage);
        EXPECT_EQ(run.status, 1) << damage.name;
        const std::string path = (folder / "abc").string();
        EXPECT_EQ(run.messages, "Crunching " + path + "..." + "\n" + abcReport + "Verify failed\n") << damage.name;
        // Only the input is left: neither abc.pck nor a temporary file.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"abc"}) << damage.name;
    }
}

TEST(CruncherVerify, AFailedVerifyLeavesTheOldStreamAsItWasAndLaterFilesUntouched)
{
    ScratchDir folder("verify-old-stream");
    folder.writeFile("a", "abc");
    folder.writeFile("b", "abc");
    folder.writeFile("b.pck", "old stream");
    folder.writeFile("c", "abc");
    // Index 1 damages b, the one file with an older stream beside it. File a has already succeeded
    // by then, and c has not been started.
    const VerifyRun run = crunchWithDamage(folder, {"a", "b", "c"}, 1, damages[0], true);
    EXPECT_EQ(run.status, 1);
    // Printed for a but not for b, because the statistics follow a verification that passed. The
    // stream size of 7 is the real length of the file, unlike the crunched size of 11 in the
    // report.
    const std::string stats = "Stream size:7\nLiterals:3\nMatches:0\nRepeats:0\nIn-place gap:4\n";
    EXPECT_EQ(run.messages, "Crunching " + (folder / "a").string() + "...\n" + abcReport + stats + "Crunching " +
                                (folder / "b").string() + "...\n" + abcReport + "Verify failed\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a", "a.pck", "b", "b.pck", "c"}));
    EXPECT_EQ(folder.readFile("b.pck"), "old stream");
    // The literal is split because a hex escape takes in all hex digits that follow, and a, b and
    // c are hex digits. The length 7 is given because the 0x00 byte would otherwise end the string
    // after four characters.
    EXPECT_EQ(folder.readFile("a.pck"), std::string("\x1F" "abc" "\x00\xFF\xF0", 7));
}

TEST(CruncherVerify, AnUndamagedStreamPassesAndIsReadBackFromTheWrittenFile)
{
    ScratchDir folder("verify-passes");
    folder.writeFile("abc", "abc");
    const std::string path = (folder / "abc").string();
    std::ostringstream messages;
    Cruncher cruncher({Mode::Lookahead, false, true}, messages);
    std::vector<std::uint8_t> seen;
    // Copies the bytes and changes nothing, so the run has to pass. The copy is needed because the
    // loaded file belongs to the cruncher.
    cruncher.setReadBackFilter([&](LoadedFile& readBack) { seen.assign(readBack.data.get(), readBack.data.get() + readBack.size); });
    EXPECT_EQ(cruncher.crunchFile(path, path + ".pck"), 0);
    EXPECT_EQ(messages.str(), "Crunching " + path + "...\n" + abcReport);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x1F, 'a', 'b', 'c', 0x00, 0xFF, 0xF0}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"abc", "abc.pck"}));
}

TEST(OutputFileCheck, ARefusedFileIsRemovedAndTheOldOneStays)
{
    ScratchDir folder("output-check");
    folder.writeFile("out", "old");
    OutputFile output;
    ASSERT_TRUE(output.open((folder / "out").string()));
    const std::string bytes = "new bytes";
    output.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::string seen;
    // The check runs while the new file is still separate from the old one, and returning false
    // makes close() discard the new one. The content has to be read inside the check, as the file
    // is gone once close() returns.
    const CloseOutcome outcome = output.close([&](const std::filesystem::path& written) {
        seen = testing::readFileBytes(written);
        return false;
    });
    EXPECT_EQ(outcome, CloseOutcome::Refused);
    // The check saw the complete new file under its temporary name.
    EXPECT_EQ(seen, bytes);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out"});
    EXPECT_EQ(folder.readFile("out"), "old");
}

} // namespace
} // namespace crunch

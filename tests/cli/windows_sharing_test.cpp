// windows_sharing_test - files that another program holds open without sharing them (Windows).
// SPDX-License-Identifier: Zlib
//
// On Windows a program may open a file so that nobody else can read, write or replace it. The
// programs then fail as with any file they cannot use: the usual message and exit status, the
// file held open untouched, and no partial or temporary output left beside it.
#include "process_runner.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace crunch::testing {
namespace {

#ifdef _WIN32

using Names = std::vector<std::string>;

const std::string abcStream = workedStream("abc").streamText();
const std::string abcReport = "\nOriginal size:3\nCrunched size:11\n";

// Holds a file open with no sharing at all while it lives.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const std::filesystem::path& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~ExclusiveHold()
    {
        if (held()) {
            CloseHandle(handle);
        }
    }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    [[nodiscard]] bool held() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

struct SharingCase {
    const char* name;
    std::string program;
    Names args;
    std::map<std::string, std::string> files;  // made beforehand: name and bytes
    std::string heldFile;                      // one of them, held open during the run
    int exitStatus;
    std::string output;
    Names entriesAfter;
};

TEST(WindowsSharing, AFileHeldOpenElsewhereFailsWithTheUsualMessageAndLeavesNothing)
{
    const std::vector<SharingCase> cases = {
        {"cruncher input", CRUNCHER_PATH, {"abc"}, {{"abc", "abc"}}, "abc", 1, "Unable to open file\n", {"abc"}},
        {"uncruncher input", UNCRUNCHER_PATH, {"abc.pck", "out"}, {{"abc.pck", abcStream}}, "abc.pck", 1,
         "Unable to open file", {"abc.pck"}},
        {"cruncher output", CRUNCHER_PATH, {"abc"}, {{"abc", "abc"}, {"abc.pck", "old"}}, "abc.pck", 1,
         "Crunching abc...\n" + abcReport + "Unable to write file\n", {"abc", "abc.pck"}},
        {"uncruncher output", UNCRUNCHER_PATH, {"abc.pck", "out"}, {{"abc.pck", abcStream}, {"out", "old"}}, "out", 1,
         "Unable to write file\n", {"abc.pck", "out"}},
    };
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir(std::string("sharing-") + c.name);
        for (const auto& [name, bytes] : c.files) {
            dir.writeFile(name, bytes);
        }
        ProcessResult result;
        {
            const ExclusiveHold hold(dir / c.heldFile);
            ASSERT_TRUE(hold.held());
            result = runProgram(c.program, c.args, dir.path());
        }
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(dir.entries(), c.entriesAfter);
        for (const auto& [name, bytes] : c.files) {
            EXPECT_EQ(dir.readFile(name), bytes) << name;
        }
    }
}

#else

TEST(WindowsSharing, AFileHeldOpenElsewhereFailsWithTheUsualMessageAndLeavesNothing)
{
    GTEST_SKIP() << "sharing modes that lock a file against other programs are Windows's";
}

#endif

} // namespace
} // namespace crunch::testing

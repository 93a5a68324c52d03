// uncruncher_memory_test - the uncruncher needs address space for its input and output, not more.
// SPDX-License-Identifier: Zlib
//
// The stream holds only literals, so its output (48 MiB) is about as large as the stream (54 MiB)
// and no expansion can be guessed from the stream's size. Under an address-space limit of
// 160 MiB, with room for both and a little slack, the output must be written in full. A decoder
// that reserved four times the stream before decoding (as this one once did) needs 270 MiB and
// ends with "Not enough memory". Skipped where prlimit cannot bind the program itself: under the
// sanitizers (their shadow memory alone passes the limit), under an emulator, and on Windows.
#include "process_runner.h"
#include "sanitized_build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace crunch::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t addressSpaceBytes = 160u << 20;
constexpr std::size_t outputBytes = 48u << 20;

std::string limitUnavailable()
{
#ifdef _WIN32
    return "prlimit is a POSIX tool";
#else
    if (sanitizedBuild) {
        return "the sanitizers need more address space than the limit allows";
    }
    if (!targetEmulator().empty()) {
        return "skipped under an emulator: the address-space limit would bind the emulator, not the program";
    }
    return fs::exists("/usr/bin/prlimit") ? "" : "prlimit is not installed";
#endif
}

TEST(UncruncherMemory, AnOutputAsLargeAsTheStreamFitsBesideIt)
{
    if (const std::string why = limitUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Groups of a flag byte 0x00 and eight literals, then the end marker.
    std::mt19937 random(31);
    std::string output(outputBytes, '\0');
    std::string stream;
    stream.reserve(outputBytes / 8 * 9 + 4);
    for (std::size_t i = 0; i < outputBytes; i += 8) {
        stream.push_back('\0');
        for (std::size_t j = 0; j < 8; ++j) {
            output[i + j] = static_cast<char>(random());
            stream.push_back(output[i + j]);
        }
    }
    stream.append("\xFF\x00\xFF\x80", 4);

    ScratchDir dir("uncruncher-memory");
    dir.writeFile("in.pck", stream);
    std::vector<std::string> args = {"--as=" + std::to_string(addressSpaceBytes)};
    const std::vector<std::string> uncruncher = targetCommand(UNCRUNCHER_PATH);
    args.insert(args.end(), uncruncher.begin(), uncruncher.end());
    args.insert(args.end(), {"in.pck", "out"});
    const ProcessResult r = runProgram("/usr/bin/prlimit", args, dir.path());
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pck", "out"}));
    EXPECT_TRUE(dir.readFile("out") == output) << "the output differs";
}

} // namespace
} // namespace crunch::testing

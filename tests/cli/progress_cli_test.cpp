// progress_cli_test - both programs show progress on a terminal during a long run, and never elsewhere.
// SPDX-License-Identifier: Zlib
//
// Standard error is a pseudo-terminal (or, to show the opposite, a pipe); standard output is
// captured by a pipe in both, and must hold the report exactly as without a terminal. The long
// input takes a few seconds to crunch, well past the one second the display waits. Decoding is
// much faster, so the uncruncher's run is made long by its input: a stream fed slowly through a
// named pipe on standard input.
#include "process_runner.h"
#include "stream_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace crunch::testing {
namespace {

constexpr std::size_t longInputBytes = 20 * 1024 * 1024;

// Two letters at random: among the slowest inputs per byte to crunch.
std::string longInput()
{
    std::mt19937 generator(7);
    std::string bytes(longInputBytes, 'a');
    for (char& c : bytes) {
        c = static_cast<char>('a' + (generator() & 1));
    }
    return bytes;
}

struct Crunched {
    ProcessResult result;
    std::vector<std::string> entries;
};

Crunched crunchIn(const std::string& folderName, const std::string& input, StandardStreams::Errors errors)
{
    ScratchDir dir(folderName);
    dir.writeFile("big", input);
    StandardStreams streams;
    streams.errors = errors;
    Crunched crunched{runProgram(CRUNCHER_PATH, {"big"}, dir.path(), streams, 600), {}};
    crunched.entries = dir.entries();
    return crunched;
}

// One line redrawn in place, the percentage growing, then wiped with as many spaces: split at
// the carriage returns, "", "LABEL: P%"..., the spaces, "".
void expectProgressLines(const std::string& errors, const std::string& label)
{
    std::vector<std::string> pieces;
    for (std::size_t from = 0; from <= errors.size();) {
        const std::size_t to = std::min(errors.find('\r', from), errors.size());
        pieces.push_back(errors.substr(from, to - from));
        from = to + 1;
    }
    ASSERT_GE(pieces.size(), 4u) << errors;
    EXPECT_EQ(pieces.front(), "");
    EXPECT_EQ(pieces.back(), "");
    const std::string& wipe = pieces[pieces.size() - 2];
    EXPECT_EQ(wipe, std::string(pieces[pieces.size() - 3].size(), ' '));
    const std::string prefix = label + ": ";
    int previous = -1;
    for (std::size_t i = 1; i + 2 < pieces.size(); ++i) {
        const std::string& line = pieces[i];
        ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("%")) << line;
        const int percent = std::stoi(line.substr(prefix.size()));
        EXPECT_GT(percent, previous);
        EXPECT_LE(percent, 100);
        previous = percent;
    }
}

bool reportOf(const std::string& output, std::size_t size)
{
    return output.starts_with("Crunching big...\n\nOriginal size:" + std::to_string(size) +
                              "\nCrunched size:");
}

TEST(Progress, ALongRunShowsItOnTheTerminalAndWipesIt)
{
    CRUNCH_SKIP_UNDER_EMULATOR("a crunch long enough to show its progress");
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    const Crunched crunched = crunchIn("progress-terminal", longInput(), StandardStreams::Errors::OnTerminal);
    const ProcessResult& r = crunched.result;
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(reportOf(r.output, longInputBytes)) << r.output;
    EXPECT_EQ(crunched.entries, (std::vector<std::string>{"big", "big.pck"}));
    expectProgressLines(r.errors, "big");
}

TEST(Progress, ALongRunShowsNothingInAPipe)
{
    CRUNCH_SKIP_UNDER_EMULATOR("a crunch long enough to show its progress");
    const Crunched crunched = crunchIn("progress-pipe", longInput(), StandardStreams::Errors::Captured);
    EXPECT_EQ(crunched.result.exitStatus, 0);
    EXPECT_TRUE(reportOf(crunched.result.output, longInputBytes)) << crunched.result.output;
    EXPECT_EQ(crunched.result.errors, "");
}

TEST(Progress, AShortRunShowsNothingOnTheTerminal)
{
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    const Crunched crunched = crunchIn("progress-short", "abc", StandardStreams::Errors::OnTerminal);
    EXPECT_EQ(crunched.result.exitStatus, 0);
    EXPECT_EQ(crunched.result.output, "Crunching big...\n\nOriginal size:3\nCrunched size:11\n");
    EXPECT_EQ(crunched.result.errors, "");
}

#ifndef _WIN32
// A stream of 3 MiB of literals at random: its decoding tells progress after each MiB read.
struct LiteralStream {
    std::string data;
    std::string stream;
};

LiteralStream literalStream()
{
    std::mt19937 generator(9);
    LiteralStream s;
    s.data.resize(3 << 20);
    StreamBuilder b;
    for (char& c : s.data) {
        c = static_cast<char>(generator() & 0xFF);
        b.literal(static_cast<std::uint8_t>(c));
    }
    b.endMarker();
    s.stream.assign(b.stream().begin(), b.stream().end());
    return s;
}

struct Uncrunched {
    ProcessResult result;
    std::vector<std::string> entries;
    std::string written;
};

// Runs `uncruncher - big` with the stream on standard input through a named pipe, its first half
// at once and the rest after a pause longer than the display's quiet time.
Uncrunched uncrunchSlowly(const std::string& folderName, const std::string& stream,
                          StandardStreams::Errors errors)
{
    ScratchDir dir(folderName);
    const std::filesystem::path fifo = dir / "feed";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        ADD_FAILURE() << "cannot make a named pipe in " << dir.path();
        return {};
    }
    std::thread feeder([&fifo, &stream] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) {
            return;
        }
        const auto put = [fd](const char* at, std::size_t count) {
            while (count > 0) {
                const ssize_t n = write(fd, at, count);
                if (n <= 0) {
                    return;
                }
                at += n;
                count -= static_cast<std::size_t>(n);
            }
        };
        const std::size_t half = stream.size() / 2;
        put(stream.data(), half);
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        put(stream.data() + half, stream.size() - half);
        close(fd);
    });
    StandardStreams streams;
    streams.input = fifo;
    streams.errors = errors;
    Uncrunched u{runProgram(UNCRUNCHER_PATH, {"-", "big"}, dir.path(), streams, 120), {}, {}};
    // Should the program never have opened the pipe, this releases the feeder.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    feeder.join();
    if (unblock >= 0) {
        close(unblock);
    }
    u.entries = dir.entries();
    if (dir.exists("big")) {
        u.written = dir.readFile("big");
    }
    return u;
}
#endif

TEST(Progress, ALongUncrunchShowsItOnTheTerminalAndWipesIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "no pseudo-terminals on this system";
#else
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    const LiteralStream s = literalStream();
    const Uncrunched u =
        uncrunchSlowly("uncrunch-progress-terminal", s.stream, StandardStreams::Errors::OnTerminal);
    EXPECT_EQ(u.result.exitStatus, 0);
    EXPECT_EQ(u.result.output, "");
    EXPECT_EQ(u.entries, (std::vector<std::string>{"big", "feed"}));
    EXPECT_TRUE(u.written == s.data) << "the output differs from the data";
    expectProgressLines(u.result.errors, "-");
#endif
}

TEST(Progress, ALongUncrunchShowsNothingInAPipe)
{
#ifdef _WIN32
    GTEST_SKIP() << "named pipes are POSIX here";
#else
    const LiteralStream s = literalStream();
    const Uncrunched u =
        uncrunchSlowly("uncrunch-progress-pipe", s.stream, StandardStreams::Errors::Captured);
    EXPECT_EQ(u.result.exitStatus, 0);
    EXPECT_EQ(u.result.output, "");
    EXPECT_EQ(u.result.errors, "");
    EXPECT_TRUE(u.written == s.data) << "the output differs from the data";
#endif
}

TEST(Progress, AShortUncrunchShowsNothingOnTheTerminal)
{
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "no pseudo-terminals on this system";
    }
    ScratchDir dir("uncrunch-progress-short");
    const std::vector<std::uint8_t> stream = StreamBuilder().literals("abc").endMarker().stream();
    dir.writeFile("big.pck", std::string(stream.begin(), stream.end()));
    StandardStreams streams;
    streams.errors = StandardStreams::Errors::OnTerminal;
    const ProcessResult r = runProgram(UNCRUNCHER_PATH, {"big.pck", "big"}, dir.path(), streams);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(dir.readFile("big"), "abc");
}

} // namespace
} // namespace crunch::testing

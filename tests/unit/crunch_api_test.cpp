// crunch_api_test - the public interface alone: crunch, decode, their outcomes, limits and sink.
// SPDX-License-Identifier: Zlib
#include "crunch/crunch.h"
#include "generated_inputs.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace crunch {
namespace {

// Checks crunch() and decode() from the outside, through the status they return and the buffers
// they fill. The two overloads here turn the fixtures' vectors and strings into Bytes, the form
// the tests pass on. Worked streams pin the exact format, generated inputs must survive a round
// trip, and the other tests cover piecewise output, damaged streams, size limits and status texts.
// Several tests put bytes into an output buffer before the call, so that its state afterwards
// shows the old content was dropped.
Bytes bytesOf(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }
Bytes bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

struct Input {
    const char* name;
    Bytes bytes;
};

// The empty input yields no tokens, so its stream is the end marker alone: (0 + 26 + 7) / 8 = 4
// bytes. The run of 200000 equal bytes is the other extreme, where nearly everything is a repeat.
std::vector<Input> inputs()
{
    return {
        {"empty", {}},
        {"one byte", bytesOf(std::string("a"))},
        {"words", bytesOf(testing::randomWords(200000, 500, 1))},
        {"records", bytesOf(testing::recordBytes(5000, 2))},
        {"random", bytesOf(testing::randomBytes(70000, 256, 3))},
        {"long run", Bytes(200000, 'r')},
    };
}

// Compares with streams fixed in advance, so a change of format fails here even when crunch and
// decode still agree with each other, which a round trip cannot show.
TEST(CrunchApi, WorkedStreamsInBothDirections)
{
    for (const testing::WorkedStream& worked : testing::workedStreams()) {
        Bytes stream{1, 2, 3};  // replaced, not appended to
        const CrunchResult crunched = crunch(bytesOf(worked.input), stream);
        EXPECT_EQ(crunched.status, Status::Ok) << worked.name;
        EXPECT_EQ(stream, bytesOf(worked.stream)) << worked.name;
        // The reported size is not the stream's length. For "abc", three literals of 9 bits give
        // tokenBits 27, and (58 + 27) / 8 + 1 = 11, while the stream itself has (27 + 26 + 7) / 8
        // = 7 bytes.
        EXPECT_EQ((58 + crunched.tokenBits) / 8 + 1, worked.reportedSize) << worked.name;
        Bytes output{9};
        EXPECT_EQ(decode(bytesOf(worked.stream), output), Status::Ok) << worked.name;
        EXPECT_EQ(output, bytesOf(worked.input)) << worked.name;
    }
}

TEST(CrunchApi, RoundTripsInBothModes)
{
    for (const Input& input : inputs()) {
        // Carries the stream size from the Lookahead round to the Optimal one, so Lookahead has to
        // stay first in the list below. In the other order the optimal size would be compared with
        // 0 and fail.
        std::size_t lookaheadSize = 0;
        for (const Mode mode : {Mode::Lookahead, Mode::Optimal}) {
            SCOPED_TRACE(std::string(input.name) + (mode == Mode::Optimal ? ", optimal" : ", lookahead"));
            Bytes stream;
            const CrunchResult crunched = crunch(input.bytes, stream, mode);
            ASSERT_EQ(crunched.status, Status::Ok);
            // The tokens and the 26-bit end marker fill the stream up to its last flag byte.
            EXPECT_EQ(static_cast<std::int64_t>(stream.size()), (crunched.tokenBits + 26 + 7) / 8);
            Bytes output;
            EXPECT_EQ(decode(stream, output), Status::Ok);
            EXPECT_TRUE(output == input.bytes);
            if (mode == Mode::Optimal) {
                EXPECT_LE(stream.size(), lookaheadSize);
            }
            lookaheadSize = stream.size();
        }
    }
}

// The sink receives the same stream as the buffer, in pieces of at least 64 KiB but the last.
TEST(CrunchApi, SinkReceivesTheStreamInPieces)
{
    // If each byte became a literal of 9 bits, the stream would take about 337500 bytes: five
    // pieces of 65536 and a rest.
    const Bytes input = bytesOf(testing::randomBytes(300000, 256, 4));
    for (const Mode mode : {Mode::Lookahead, Mode::Optimal}) {
        Bytes whole;
        const CrunchResult direct = crunch(input, whole, mode);
        std::vector<std::size_t> pieceSizes;
        Bytes joined;
        const CrunchResult sunk = crunch(
            input,
            [&](std::span<const std::uint8_t> piece) {
                pieceSizes.push_back(piece.size());
                joined.insert(joined.end(), piece.begin(), piece.end());
            },
            mode);
        EXPECT_EQ(sunk.status, Status::Ok);
        EXPECT_EQ(sunk.tokenBits, direct.tokenBits);
        EXPECT_TRUE(joined == whole);
        // The loop below leaves out the last piece, which may be short, so with a single piece it
        // would check nothing.
        ASSERT_GT(pieceSizes.size(), 2u);
        for (std::size_t i = 0; i + 1 < pieceSizes.size(); ++i) {
            EXPECT_GE(pieceSizes[i], 65536u) << i;
        }
    }
}

TEST(CrunchApi, DamagedStreamsGiveTheDecodersError)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> stream;
        Status status;
    };
    const std::vector<std::uint8_t>& abc = testing::workedStream("abc").stream;
    // In the third row the flags 0, 1 of 0x5F give the literal 0x61 and then a match whose offset
    // byte 0x05 means distance 6, with only one byte written so far. The fourth row starts with a
    // match at distance 1, which has its own status because there is no byte to repeat.
    const Row rows[] = {
        {"empty input", {}, Status::Truncated},
        {"abc cut before its end marker", {abc.begin(), abc.end() - 1}, Status::Truncated},
        {"a match before the start", {0x5F, 0x61, 0x05, 0x00, 0xFF, 0xF0}, Status::DistanceBeforeStart},
        {"a repeat before any output", {0xBF, 0x00, 0x00, 0xFF, 0xE0}, Status::RepeatBeforeOutput},
    };
    for (const Row& row : rows) {
        Bytes output{1, 2, 3};
        const Status status = decode(bytesOf(row.stream), output);
        EXPECT_EQ(status, row.status) << row.name;
        EXPECT_TRUE(isDamaged(status)) << row.name;
        EXPECT_TRUE(output.empty()) << row.name;
    }
    // isDamaged() is about the stream alone: running out of memory is a failure, but says nothing
    // against the input.
    EXPECT_FALSE(isDamaged(Status::Ok));
    EXPECT_FALSE(isDamaged(Status::OutOfMemory));
}

TEST(CrunchApi, DecodeHoldsTheOutputLimit)
{
    const Bytes input(100000, 'q');
    Bytes stream;
    ASSERT_EQ(crunch(input, stream).status, Status::Ok);
    Bytes output;
    EXPECT_EQ(decode(stream, output, input.size()), Status::Ok);
    EXPECT_EQ(output.size(), input.size());
    // The limit is inclusive: 100000 bytes fit a limit of 100000 and fail at 99999. The output
    // still holds the previous result here, so the check after this shows that a refusal clears
    // it.
    EXPECT_EQ(decode(stream, output, input.size() - 1), Status::OutputTooLarge);
    EXPECT_TRUE(output.empty());
}

// Address space of size bytes that holds no memory (reading it would fault); null when the
// system has no such room.
void* reservePages(std::size_t size)
{
#ifdef _WIN32
    // MEM_RESERVE without MEM_COMMIT claims addresses only, with no storage behind them.
    return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
#else
    // MAP_NORESERVE asks for no swap space to be set aside for the 2 GiB. Failure comes back as
    // MAP_FAILED, which is not null, so it is translated for the caller's single null test.
    void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
#endif
}

void releasePages(void* pages, std::size_t size)
{
#ifdef _WIN32
    static_cast<void>(size);
    // MEM_RELEASE frees the whole reservation and requires a size of 0; munmap, in the other
    // branch, needs the real length.
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    munmap(pages, size);
#endif
}

// More than 2^31 - 1 bytes is refused before any of them is read: the pages are only reserved.
TEST(CrunchApi, InputPastTheLimitIsRefused)
{
    const std::size_t size = maxInputBytes + 1;
    void* pages = reservePages(size);
    ASSERT_NE(pages, nullptr);
    Bytes stream{1};
    const CrunchResult result = crunch({static_cast<const std::uint8_t*>(pages), size}, stream);
    releasePages(pages, size);
    EXPECT_EQ(result.status, Status::InputTooLarge);
    EXPECT_TRUE(stream.empty());
}

TEST(CrunchApi, EveryStatusHasItsOwnDescription)
{
    const Status all[] = {Status::Ok,           Status::Truncated,     Status::DistanceBeforeStart,
                          Status::RepeatBeforeOutput, Status::OutputTooLarge, Status::InputTooLarge,
                          Status::OutOfMemory};
    // Two statuses with the same text would collapse into one entry and make the set smaller than
    // the list. A new status has to be added to the list by hand to be covered.
    std::set<std::string> seen;
    for (const Status status : all) {
        seen.insert(describe(status));
    }
    EXPECT_EQ(seen.size(), std::size(all));
}

TEST(CrunchApi, VersionIsTheProjectVersion) { EXPECT_STREQ(version(), CRUNCH_PROJECT_VERSION); }

} // namespace
} // namespace crunch

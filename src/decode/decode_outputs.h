// decode_outputs - where decoded bytes go: counted, analysed, or written into a buffer.
// SPDX-License-Identifier: Zlib
//
// The buffer is a fixed one (decodeInto), the one that holds the stream itself (in place), or
// one that grows (decode).
//
// Each output serves both decoding paths. The fast path (fast_tokens.h) asks room(in), the length
// it may still produce with pieces that run up to pieceSlackBytes past the output, for a token
// that starts at stream byte in; it writes pieces (literals()) and keeps what a token produced
// with takeLiterals() and takeMatch(). The checked path (checked_token.h) asks admit() once per
// token, then makeRoom(), which only the growing output acts on, and writes exactly with
// putByte() and putCopy(). pieces() is the object the fast path works on.
#pragma once

#include "checked_token.h"
#include "match_copy.h"
#include "stream_decoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace crunch {

// Counts the output without writing it: the measuring pass.
class CountingOutput {
public:
    explicit CountingOutput(std::int64_t limit) : stop(limit) {}

    [[nodiscard]] std::int64_t produced() const { return count; }
    [[nodiscard]] std::int64_t room(const std::uint8_t*) const { return stop - count; }
    void literals(const std::uint8_t*) {}
    void takeLiterals(std::int64_t run, const std::uint8_t*) { count += run; }
    void takeMatch(std::uint32_t, std::int64_t, std::int64_t length, const std::uint8_t*) { count += length; }

    [[nodiscard]] bool admit(TokenKind, const std::uint8_t*, std::int64_t) const { return true; }
    void makeRoom(std::int64_t, std::int64_t) {}
    void putByte(std::uint8_t) { ++count; }
    void putCopy(std::int64_t, std::int64_t length) { count += length; }

    CountingOutput& pieces() { return *this; }

private:
    std::int64_t count = 0;
    std::int64_t stop;  // the limit
};

// Counts the output and its tokens, and the furthest the output runs ahead of the stream bytes
// read: a token's last write, at + length - 1, happens once readEnd - inputStart stream bytes are
// read, so it leads by at + length - read. The lead starts at 0, the moment before anything is
// read or written. A run of literals leads by the same amount at each of them.
class AnalysingOutput {
public:
    AnalysingOutput(std::int64_t limit, const std::uint8_t* streamStart) : counter(limit), inputStart(streamStart) {}

    [[nodiscard]] std::int64_t produced() const { return counter.produced(); }
    [[nodiscard]] std::int64_t room(const std::uint8_t* in) const { return counter.room(in); }
    void literals(const std::uint8_t*) {}
    void takeLiterals(std::int64_t run, const std::uint8_t* first)
    {
        // A run of none leads by no more than the token before it did.
        literalCount += run;
        lead = std::max(lead, produced() - (first - inputStart));
        counter.takeLiterals(run, first);
    }
    void takeMatch(std::uint32_t offsetByte, std::int64_t distance, std::int64_t length, const std::uint8_t* readEnd)
    {
        const std::int64_t repeat = offsetByte == 0 ? 1 : 0;
        repeatCount += repeat;
        matchCount += 1 - repeat;
        lead = std::max(lead, produced() + length - (readEnd - inputStart));
        counter.takeMatch(offsetByte, distance, length, readEnd);
    }

    [[nodiscard]] bool admit(TokenKind kind, const std::uint8_t* readEnd, std::int64_t length)
    {
        literalCount += kind == TokenKind::Literal ? 1 : 0;
        matchCount += kind == TokenKind::Match ? 1 : 0;
        repeatCount += kind == TokenKind::Repeat ? 1 : 0;
        lead = std::max(lead, produced() + length - (readEnd - inputStart));
        return true;
    }
    void makeRoom(std::int64_t, std::int64_t) {}
    void putByte(std::uint8_t byte) { counter.putByte(byte); }
    void putCopy(std::int64_t distance, std::int64_t length) { counter.putCopy(distance, length); }

    AnalysingOutput& pieces() { return *this; }

    // The figures of a stream of streamBytes that decoded to outputBytes (complete when the
    // decoding ended with status Ok).
    [[nodiscard]] StreamStats stats(std::int64_t streamBytes, std::int64_t outputBytes) const
    {
        StreamStats s;
        s.streamBytes = streamBytes;
        s.outputBytes = outputBytes;
        s.literals = literalCount;
        s.matches = matchCount;
        s.repeats = repeatCount;
        s.inPlaceGap = std::max<std::int64_t>(0, lead - (s.outputBytes - s.streamBytes));
        return s;
    }

private:
    CountingOutput counter;
    const std::uint8_t* inputStart;
    std::int64_t literalCount = 0;
    std::int64_t matchCount = 0;
    std::int64_t repeatCount = 0;
    std::int64_t lead = 0;
};

// Writes into a buffer of capacityBytes. The fast path stops pieceSlackBytes short of its end,
// or at the limit, whichever comes first.
class BufferOutput {
public:
    BufferOutput(std::uint8_t* start, std::int64_t producedBytes, std::int64_t capacityBytes, std::int64_t limit)
        : base(start), at(start + producedBytes)
    {
        const std::int64_t fastEnd = std::min(capacityBytes - pieceSlackBytes, limit);
        stop = start + std::max(fastEnd, producedBytes);
    }

    [[nodiscard]] std::int64_t produced() const { return at - base; }
    [[nodiscard]] std::int64_t room(const std::uint8_t*) const { return stop - at; }
    // Copies eight bytes of which the first run are literals; takeLiterals(run) keeps them.
    void literals(const std::uint8_t* from) { copyPiece8(at, from); }
    void takeLiterals(std::int64_t run, const std::uint8_t*) { at += run; }
    void takeMatch(std::uint32_t, std::int64_t distance, std::int64_t length, const std::uint8_t*)
    {
        copyMatch(at, distance, length);
        at += length;
    }

    [[nodiscard]] bool admit(TokenKind, const std::uint8_t*, std::int64_t) const { return true; }
    void makeRoom(std::int64_t, std::int64_t) {}
    void putByte(std::uint8_t byte) { *at++ = byte; }
    void putCopy(std::int64_t distance, std::int64_t length)
    {
        copyMatchExactly(at, distance, length);
        at += length;
    }

    BufferOutput& pieces() { return *this; }

protected:
    [[nodiscard]] const std::uint8_t* writePosition() const { return at; }
    [[nodiscard]] const std::uint8_t* fastStop() const { return stop; }

private:
    std::uint8_t* base;
    std::uint8_t* at;
    std::uint8_t* stop;
};

// Writes into the start of the buffer whose end holds the stream, so that input pointers point
// into the same buffer. A token may write only below the first stream byte not read yet; the fast
// path keeps its pieces below the first byte of the token it takes, which the stream has read
// into registers by the time anything is written.
class InPlaceOutput : public BufferOutput {
public:
    InPlaceOutput(std::uint8_t* start, std::int64_t capacityBytes, std::int64_t limit)
        : BufferOutput(start, 0, capacityBytes, limit)
    {
    }

    [[nodiscard]] std::int64_t room(const std::uint8_t* in) const
    {
        return std::min<std::int64_t>(fastStop() - writePosition(), (in - writePosition()) - pieceSlackBytes);
    }
    [[nodiscard]] bool admit(TokenKind, const std::uint8_t* readEnd, std::int64_t length) const
    {
        return length <= readEnd - writePosition();
    }

    InPlaceOutput& pieces() { return *this; }
};

// Writes into a DecodedBytes that grows ahead of the output, up to the limit plus the slack of
// the pieces. The first buffer is twice the stream (from 4 KiB to 2 MiB). After that the buffer
// doubles, except for a large stream (1 MiB or more) once a 64th of it is read: its output is
// then expected to keep the ratio of output to stream read so far, with half as much to spare
// (the start of a stream may expand less than the rest, and a late growth copies much), and grows
// at least by half. A large stream of steady character so grows its buffer once and copies little,
// and a stream that opens with a long run and goes on incompressible is not given a buffer for
// its opening ratio. The buffer is never zeroed, and it asks for huge pages on Linux: most of
// the time the decoder spends outside its loop goes to faulting in fresh pages.
class GrowingOutput {
public:
    // A small stream gets a small first buffer (decoding many small streams should not mean as
    // many large allocations), a large one learns its expansion before the buffer grows to match.
    static constexpr std::int64_t firstCapacityLeastBytes = 4 << 10;
    static constexpr std::int64_t firstCapacityMostBytes = 2 << 20;
    static constexpr std::int64_t largeStreamBytes = 1 << 20;
    static constexpr std::int64_t trustedShare = 64;

    GrowingOutput(DecodedBytes& buffer, std::int64_t limit, std::int64_t inputBytes)
        : bytes(buffer), limitBytes(limit), inputSize(inputBytes), writer(nullptr, 0, 0, 0)
    {
        bytes.clear();
        const std::int64_t first = std::clamp(2 * inputBytes, firstCapacityLeastBytes, firstCapacityMostBytes);
        resize(0, std::min(first, ceiling()));
    }

    [[nodiscard]] std::int64_t produced() const { return writer.produced(); }
    BufferOutput& pieces() { return writer; }

    [[nodiscard]] bool admit(TokenKind, const std::uint8_t*, std::int64_t) const { return true; }
    void makeRoom(std::int64_t length, std::int64_t consumedBytes)
    {
        const std::int64_t needed = produced() + length;
        if (needed > capacity) {
            grow(needed, consumedBytes);
        }
    }
    void putByte(std::uint8_t byte) { writer.putByte(byte); }
    void putCopy(std::int64_t distance, std::int64_t length) { writer.putCopy(distance, length); }

    // Cuts the buffer to the output (or to nothing, for a damaged stream).
    void finish(std::int64_t sizeBytes) { bytes.resize(static_cast<std::size_t>(sizeBytes)); }

private:
    // The most the buffer ever holds: the limit and the slack, within what a vector can hold
    // (which on a 32-bit machine may be less).
    [[nodiscard]] std::int64_t ceiling() const
    {
        const std::uint64_t most = std::min<std::uint64_t>(
            bytes.max_size(), std::uint64_t{std::numeric_limits<std::int32_t>::max()} + pieceSlackBytes);
        return std::min(std::max<std::int64_t>(limitBytes, 0) + pieceSlackBytes, static_cast<std::int64_t>(most));
    }

    void grow(std::int64_t needed, std::int64_t consumedBytes)
    {
        const std::int64_t done = produced();
        const std::int64_t most = ceiling();
        std::int64_t target = capacity * 2;
        if (inputSize >= largeStreamBytes && consumedBytes >= inputSize / trustedShare) {
            // An estimate only, so a double: the product could pass 64 bits.
            const double expected = static_cast<double>(done) /
                                    static_cast<double>(std::max<std::int64_t>(consumedBytes, 1)) *
                                    static_cast<double>(inputSize) * 1.5;
            const std::int64_t estimate =
                expected < static_cast<double>(most) ? static_cast<std::int64_t>(expected) : most;
            target = std::max(estimate, capacity + capacity / 2);
        }
        resize(done, std::min(std::max(target, needed + pieceSlackBytes), most));
    }

    // Keeps the first producedBytes: only they are copied when the buffer moves.
    void resize(std::int64_t producedBytes, std::int64_t capacityBytes)
    {
        bytes.resize(static_cast<std::size_t>(producedBytes));
        bytes.reserve(static_cast<std::size_t>(capacityBytes));
        bytes.resize(static_cast<std::size_t>(capacityBytes));
        capacity = capacityBytes;
        adviseHugePages();
        writer = BufferOutput(bytes.data(), producedBytes, capacityBytes, limitBytes);
    }

    void adviseHugePages()
    {
#ifdef __linux__
        constexpr std::uintptr_t hugePage = 2 << 20;
        const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
        const std::uintptr_t last = (start + static_cast<std::uintptr_t>(capacity)) & ~(hugePage - 1);
        if (last > first) {
            // Advice only: where huge pages are not to be had, nothing changes.
            static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
        }
#endif
    }

    DecodedBytes& bytes;
    std::int64_t limitBytes;
    std::int64_t inputSize;
    std::int64_t capacity = 0;
    BufferOutput writer;
};

} // namespace crunch

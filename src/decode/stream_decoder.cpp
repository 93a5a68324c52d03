// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
// SPDX-License-Identifier: Zlib
#include "stream_decoder.h"

#include "stream_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace crunch {
namespace {

// Reads flag bits and data bytes in stream order. A fetch past the end of the input gives zero
// and sets overrun; callers test it once per token. The unread bits of the current flag byte sit
// at the top of flags, so that a run of one-bits or a group of value bits is taken a flag byte at
// a time rather than bit by bit; a new flag byte is fetched only when a bit of it is needed, as
// the stream places it.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : input(bytes) {}

    [[nodiscard]] std::uint32_t readBit()
    {
        if (available == 0) {
            refill();
        }
        const std::uint32_t bit = flags >> 31;
        flags <<= 1;
        --available;
        return bit;
    }

    [[nodiscard]] std::uint8_t readByte() { return fetch(); }

    // Counts one-bits up to the first zero bit (which it consumes), stopping early, without
    // reading further, after limit one-bits.
    [[nodiscard]] std::int32_t readPrefix(std::int32_t limit)
    {
        std::int32_t ones = 0;
        for (;;) {
            if (available == 0) {
                refill();
            }
            // Bits past the available ones are zero, so the count stops there at the latest.
            const auto run = std::min(static_cast<std::int32_t>(std::countl_one(flags)), available);
            if (ones + run >= limit) {
                consume(limit - ones);
                return limit;
            }
            ones += run;
            if (run < available) {
                consume(run + 1);
                return ones;
            }
            consume(run);
        }
    }

    // The gamma value whose prefix had k one-bits: 2^k + (k value bits) - 1.
    [[nodiscard]] std::int64_t readGammaValue(std::int32_t k)
    {
        return ((std::int64_t{1} << k) | readBits(k)) - 1;
    }

    // The next count bits (at most 31), most significant first.
    [[nodiscard]] std::uint32_t readBits(std::int32_t count)
    {
        std::uint32_t value = 0;
        while (count > 0) {
            if (available == 0) {
                refill();
            }
            const std::int32_t taken = std::min(count, available);
            value = value << taken | flags >> (32 - taken);
            consume(taken);
            count -= taken;
        }
        return value;
    }

    [[nodiscard]] bool overrun() const { return overrunSeen; }

    // Stream bytes fetched so far, flag bytes included.
    [[nodiscard]] std::size_t bytesRead() const { return position; }

private:
    void refill()
    {
        flags = std::uint32_t{fetch()} << 24;
        available = 8;
    }
    // 0 <= bits <= available (at most 8, so the shift is always defined).
    void consume(std::int32_t bits)
    {
        flags <<= bits;
        available -= bits;
    }
    std::uint8_t fetch()
    {
        if (position < input.size()) {
            return input[position++];
        }
        overrunSeen = true;
        return 0;
    }

    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    std::uint32_t flags = 0;     // unread flag bits, most significant first, zeros below them
    std::int32_t available = 0;  // how many; 0: the next bit needs a new flag byte
    bool overrunSeen = false;
};

enum class TokenKind { Literal, Match, Repeat };

// Every sink is asked once per token, after all of the token's bytes are read and before it
// writes, whether it may write: admit(kind, stream bytes read so far, first output position,
// length). Only the in-place sink ever refuses; the analysing sink takes its figures there.
struct AdmitsEveryToken {
    static constexpr bool admit(TokenKind, std::size_t, std::int64_t, std::int64_t) { return true; }
};

// Counts only; the first pass.
struct CountingSink : AdmitsEveryToken {
    void literal(std::uint8_t) {}
    void repeat(std::int64_t, std::int64_t) {}
    void copy(std::int64_t, std::int64_t, std::int64_t) {}
};

constexpr std::int64_t shortCopyBytes = 16;

// Writes into a buffer that the counting pass sized; every range was validated there.
struct WritingSink : AdmitsEveryToken {
    explicit WritingSink(std::uint8_t* start) : out(start) {}

    std::uint8_t* out;
    std::int64_t end = 0;

    void literal(std::uint8_t byte) { out[end++] = byte; }
    void repeat(std::int64_t at, std::int64_t length)
    {
        std::memset(out + at, out[at - 1], static_cast<std::size_t>(length));
        end = at + length;
    }
    void copy(std::int64_t at, std::int64_t distance, std::int64_t length)
    {
        const std::uint8_t* from = out + at - distance;
        std::uint8_t* to = out + at;
        if (distance >= length && length > shortCopyBytes) {
            std::memcpy(to, from, static_cast<std::size_t>(length));
        } else {
            // Front to back, so that an overlapping copy repeats the last `distance` bytes as a
            // pattern; most matches are a few bytes long, where this beats a call to memcpy.
            for (std::int64_t t = 0; t < length; ++t) {
                to[t] = from[t];
            }
        }
        end = at + length;
    }
};

// Writes into a buffer that grows geometrically ahead of every write, and keeps copySlack bytes
// of room past every write, so that copies may move whole pieces and overshoot the end of the
// match; the bytes past the end are overwritten later or cut off at the end. The start and size
// of the buffer are kept here rather than read from the vector, which every byte stored could
// alias as far as the compiler knows.
class GrowingSink : public AdmitsEveryToken {
public:
    static constexpr std::size_t copySlack = 16;

    explicit GrowingSink(DecodedBytes& buffer) : out(buffer), data(buffer.data()), room(buffer.size()) {}

    void literal(std::uint8_t byte)
    {
        const std::size_t at = end;
        makeRoom(at + 1);
        data[at] = byte;
        end = at + 1;
    }
    void repeat(std::int64_t at, std::int64_t length)
    {
        makeRoom(static_cast<std::size_t>(at + length));
        WritingSink{data}.repeat(at, length);
        end = static_cast<std::size_t>(at + length);
    }
    void copy(std::int64_t at, std::int64_t distance, std::int64_t length)
    {
        makeRoom(static_cast<std::size_t>(at + length));
        std::uint8_t* to = data + at;
        const std::uint8_t* from = to - distance;
        // Each piece reads only bytes written before it, since they lie at least a piece back.
        if (distance >= 16) {
            for (std::int64_t t = 0; t < length; t += 16) {
                std::memcpy(to + t, from + t, 16);
            }
        } else if (distance >= 8) {
            for (std::int64_t t = 0; t < length; t += 8) {
                std::memcpy(to + t, from + t, 8);
            }
        } else {
            WritingSink{data}.copy(at, distance, length);
        }
        end = static_cast<std::size_t>(at + length);
    }

private:
    void makeRoom(std::size_t needed)
    {
        if (needed + copySlack > room) [[unlikely]] {
            out.resize(std::max(needed + copySlack, room * 2));
            data = out.data();
            room = out.size();
        }
    }

    DecodedBytes& out;
    std::uint8_t* data;
    std::size_t room;
    std::size_t end = 0;
};

// Counts the tokens and the furthest the output runs ahead of the stream bytes read: a token's
// last write, at + length - 1, happens with read bytes taken, so it leads by at + length - read.
// The lead starts at 0, the moment before anything is read or written: that keeps the whole
// stream inside the buffer, which the writes alone would let a stream that never catches up with
// its own reading (incompressible data) overhang by a byte.
struct AnalysingSink : CountingSink {
    std::int64_t literals = 0;
    std::int64_t matches = 0;
    std::int64_t repeats = 0;
    std::int64_t lead = 0;

    bool admit(TokenKind kind, std::size_t read, std::int64_t at, std::int64_t length)
    {
        literals += kind == TokenKind::Literal ? 1 : 0;
        matches += kind == TokenKind::Match ? 1 : 0;
        repeats += kind == TokenKind::Repeat ? 1 : 0;
        lead = std::max(lead, at + length - static_cast<std::int64_t>(read));
        return true;
    }
};

// Writes exactly (no piece overshoots: the bytes past the output may be stream bytes still to be
// read) into the start of the buffer whose end holds the stream, which begins at streamStart.
// Stream byte r lies at streamStart + r, so a token may write up to position streamStart + read
// - 1: everything there has been read.
struct InPlaceSink : WritingSink {
    InPlaceSink(std::uint8_t* start, std::int64_t streamOffset) : WritingSink(start), streamStart(streamOffset)
    {
    }

    std::int64_t streamStart;

    [[nodiscard]] bool admit(TokenKind, std::size_t read, std::int64_t at, std::int64_t length) const
    {
        return at + length <= streamStart + static_cast<std::int64_t>(read);
    }
};

// Widest gamma prefix of an ordinary match: 2^31 would overflow every length we accept.
constexpr std::int32_t maxMatchPrefixBits = 30;

template <typename Sink>
DecodeResult run(std::span<const std::uint8_t> input, std::int32_t outputLimit, Sink& sink)
{
    BitReader reader(input);
    std::int64_t produced = 0;
    const auto fail = [](DecodeStatus status) { return DecodeResult{status, 0}; };
    for (;;) {
        if (reader.readBit() == 0) {
            const std::uint8_t byte = reader.readByte();
            if (reader.overrun()) {
                return fail(DecodeStatus::Truncated);
            }
            if (!sink.admit(TokenKind::Literal, reader.bytesRead(), produced, 1)) {
                return fail(DecodeStatus::OverwritesStream);
            }
            if (produced >= outputLimit) {
                return fail(DecodeStatus::OutputTooLarge);
            }
            sink.literal(byte);
            ++produced;
            continue;
        }
        const std::uint8_t offsetByte = reader.readByte();
        if (offsetByte == 0) {
            // Sixteen one-bits already make the length pass 65535: the end, whatever follows.
            const std::int32_t k = reader.readPrefix(endMarkerPrefixBits);
            const std::int64_t length =
                k == endMarkerPrefixBits ? 0 : reader.readGammaValue(k) + minMatchLength;
            if (reader.overrun()) {
                return fail(DecodeStatus::Truncated);
            }
            if (k == endMarkerPrefixBits || length > maxMatchLength) {
                return DecodeResult{DecodeStatus::Ok, static_cast<std::int32_t>(produced)};
            }
            if (produced == 0) {
                return fail(DecodeStatus::RepeatBeforeOutput);
            }
            if (!sink.admit(TokenKind::Repeat, reader.bytesRead(), produced, length)) {
                return fail(DecodeStatus::OverwritesStream);
            }
            if (length > outputLimit - produced) {
                return fail(DecodeStatus::OutputTooLarge);
            }
            sink.repeat(produced, length);
            produced += length;
            continue;
        }
        std::int64_t offset = offsetByte;
        if (offsetByte >= 128) {
            // Four flag bits give offset bits 10..7, above the low seven of the byte.
            offset = (offsetByte & 0x7F) | std::int64_t{reader.readBits(longOffsetExtraBits)} << 7;
        }
        const std::int32_t k = reader.readPrefix(maxMatchPrefixBits + 1);
        if (k > maxMatchPrefixBits) {
            return fail(reader.overrun() ? DecodeStatus::Truncated : DecodeStatus::OutputTooLarge);
        }
        const std::int64_t length = reader.readGammaValue(k) + minMatchLength;
        const std::int64_t distance = offset + 1;
        if (reader.overrun()) {
            return fail(DecodeStatus::Truncated);
        }
        if (distance > produced) {
            return fail(DecodeStatus::DistanceBeforeStart);
        }
        if (!sink.admit(TokenKind::Match, reader.bytesRead(), produced, length)) {
            return fail(DecodeStatus::OverwritesStream);
        }
        if (length > outputLimit - produced) {
            return fail(DecodeStatus::OutputTooLarge);
        }
        sink.copy(produced, distance, length);
        produced += length;
    }
}

} // namespace

DecodeResult StreamDecoder::decode(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                   DecodedBytes& output)
{
    output.clear();
    // Most streams expand a few times over; starting there saves most of the regrowth.
    output.resize(std::min<std::size_t>(input.size() * 4, static_cast<std::size_t>(outputLimit)));
    GrowingSink sink(output);
    const DecodeResult result = run(input, outputLimit, sink);
    output.resize(result.status == DecodeStatus::Ok ? static_cast<std::size_t>(result.sizeBytes) : 0);
    return result;
}

DecodeResult StreamDecoder::measure(std::span<const std::uint8_t> input, std::int32_t outputLimit)
{
    CountingSink sink;
    return run(input, outputLimit, sink);
}

void StreamDecoder::decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    WritingSink sink(output.data());
    static_cast<void>(run(input, static_cast<std::int32_t>(output.size()), sink));
}

DecodeResult StreamDecoder::analyse(std::span<const std::uint8_t> input, std::int32_t outputLimit, StreamStats& stats)
{
    AnalysingSink sink;
    const DecodeResult result = run(input, outputLimit, sink);
    stats.streamBytes = static_cast<std::int64_t>(input.size());
    stats.outputBytes = result.sizeBytes;
    stats.literals = sink.literals;
    stats.matches = sink.matches;
    stats.repeats = sink.repeats;
    stats.inPlaceGap = std::max<std::int64_t>(0, sink.lead - (stats.outputBytes - stats.streamBytes));
    return result;
}

DecodeResult StreamDecoder::decodeInPlace(std::span<std::uint8_t> buffer, std::size_t streamBytes)
{
    if (streamBytes > buffer.size()) {
        return {DecodeStatus::StreamOutsideBuffer, 0};
    }
    InPlaceSink sink(buffer.data(), static_cast<std::int64_t>(buffer.size() - streamBytes));
    // Every write ends before the unread stream, inside the buffer, so the admission check bounds
    // the output; the limit only keeps the size within the result's range.
    const auto limit = static_cast<std::int32_t>(
        std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    return run(buffer.last(streamBytes), limit, sink);
}

} // namespace crunch

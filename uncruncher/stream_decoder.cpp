// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
#include "stream_decoder.h"

#include "stream_format.h"

#include <algorithm>
#include <cstring>

namespace crunch {
namespace {

// Reads flag bits and data bytes in stream order. A fetch past the end of the input gives zero
// and sets overrun; callers test it once per token.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : input(bytes) {}

    [[nodiscard]] std::uint32_t readBit()
    {
        if (bitCount == 8) {
            flagByte = fetch();
            bitCount = 0;
        }
        ++bitCount;
        const std::uint32_t bit = flagByte >> 7;
        flagByte = static_cast<std::uint8_t>(flagByte << 1);
        return bit;
    }

    [[nodiscard]] std::uint8_t readByte() { return fetch(); }

    // Counts one-bits up to the first zero bit, stopping early after limit one-bits.
    [[nodiscard]] std::int32_t readPrefix(std::int32_t limit)
    {
        std::int32_t ones = 0;
        while (ones < limit && readBit() != 0) {
            ++ones;
        }
        return ones;
    }

    // The gamma value whose prefix had k one-bits: 2^k + (k value bits) - 1.
    [[nodiscard]] std::int64_t readGammaValue(std::int32_t k)
    {
        std::int64_t v = 1;
        for (std::int32_t i = 0; i < k; ++i) {
            v = 2 * v + readBit();
        }
        return v - 1;
    }

    [[nodiscard]] bool overrun() const { return overrunSeen; }

private:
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
    std::uint8_t flagByte = 0;
    std::int32_t bitCount = 8;  // 8: the next bit needs a new flag byte
    bool overrunSeen = false;
};

// Counts only; the first pass.
struct CountingSink {
    void literal(std::uint8_t) {}
    void repeat(std::int64_t, std::int64_t) {}
    void copy(std::int64_t, std::int64_t, std::int64_t) {}
};

constexpr std::int64_t shortCopyBytes = 16;

// Writes into a buffer that the counting pass sized; every range was validated there.
struct WritingSink {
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

// Writes into a buffer that grows geometrically ahead of every write.
struct GrowingSink {
    std::vector<std::uint8_t>& out;

    void literal(std::uint8_t byte)
    {
        const std::size_t at = end;
        makeRoom(at + 1);
        out[at] = byte;
        end = at + 1;
    }
    void repeat(std::int64_t at, std::int64_t length)
    {
        makeRoom(static_cast<std::size_t>(at + length));
        writer().repeat(at, length);
        end = static_cast<std::size_t>(at + length);
    }
    void copy(std::int64_t at, std::int64_t distance, std::int64_t length)
    {
        makeRoom(static_cast<std::size_t>(at + length));
        writer().copy(at, distance, length);
        end = static_cast<std::size_t>(at + length);
    }

    std::size_t end = 0;

private:
    WritingSink writer() { return WritingSink{out.data()}; }
    void makeRoom(std::size_t needed)
    {
        if (needed > out.size()) {
            out.resize(std::max(needed, out.size() * 2));
        }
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
            if (length > outputLimit - produced) {
                return fail(DecodeStatus::OutputTooLarge);
            }
            sink.repeat(produced, length);
            produced += length;
            continue;
        }
        std::int64_t offset = offsetByte;
        if (offsetByte >= 128) {
            offset = offsetByte & 0x7F;
            for (std::int32_t weight = 1024; weight >= 128; weight >>= 1) {
                offset += weight * reader.readBit();
            }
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
        if (length > outputLimit - produced) {
            return fail(DecodeStatus::OutputTooLarge);
        }
        sink.copy(produced, distance, length);
        produced += length;
    }
}

} // namespace

DecodeResult StreamDecoder::decode(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                   std::vector<std::uint8_t>& output)
{
    output.clear();
    // Most streams expand a few times over; starting there saves most of the regrowth.
    output.resize(std::min<std::size_t>(input.size() * 4, static_cast<std::size_t>(outputLimit)));
    GrowingSink sink{output};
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
    WritingSink sink{output.data()};
    static_cast<void>(run(input, static_cast<std::int32_t>(output.size()), sink));
}

} // namespace crunch

// round_trip_fuzzer - arbitrary bytes crunched, expanded and compared with the original.
//
// The input (up to 64 KiB) goes through the same crunching code as the cruncher program, with
// the writer collecting the stream in memory. The stream must expand to exactly the input, its
// size must be the search's cost plus the end marker rounded up to whole bytes (so the cost the
// search assigns is the cost the writer pays), and crunching the same bytes again must give the
// same stream. Any failure aborts, which libFuzzer reports as a crash.
#include "cruncher.h"
#include "crunch_writer.h"
#include "stream_decoder.h"
#include "stream_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::size_t maxInputBytes = 64 * 1024;

// Every crunching mode whose streams must round-trip.
constexpr crunch::CrunchMode fuzzedModes[] = {crunch::CrunchMode::Lookahead, crunch::CrunchMode::Optimal};

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

struct Crunched {
    std::vector<std::uint8_t> stream;
    std::int64_t tokenBits = 0;
};

Crunched crunchInMemory(crunch::CrunchMode mode, std::span<const std::uint8_t> input)
{
    crunch::Cruncher cruncher(mode);
    crunch::CrunchWriter writer;
    writer.openMemory();
    Crunched result;
    result.tokenBits = cruncher.crunchTokens(input, writer);
    require(writer.finish());
    const auto bytes = writer.bytes();
    result.stream.assign(bytes.begin(), bytes.end());
    return result;
}

void checkRoundTrip(crunch::CrunchMode mode, std::span<const std::uint8_t> input)
{
    const Crunched first = crunchInMemory(mode, input);
    const std::int64_t streamBits = first.tokenBits + crunch::endMarkerCostBits;
    require(static_cast<std::int64_t>(first.stream.size()) == (streamBits + 7) / 8);

    const auto inputSize = static_cast<std::int32_t>(input.size());
    const crunch::DecodeResult measured = crunch::StreamDecoder::measure(first.stream, inputSize);
    require(measured.status == crunch::DecodeStatus::Ok && measured.sizeBytes == inputSize);
    std::vector<std::uint8_t> expanded(input.size());
    crunch::StreamDecoder::decodeInto(first.stream, expanded);
    require(std::equal(expanded.begin(), expanded.end(), input.begin(), input.end()));

    require(crunchInMemory(mode, input).stream == first.stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputBytes) {
        return 0;
    }
    for (const crunch::CrunchMode mode : fuzzedModes) {
        checkRoundTrip(mode, {data, size});
    }
    return 0;
}

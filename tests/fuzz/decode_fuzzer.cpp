// decode_fuzzer - arbitrary bytes into the stream decoder: no fault, no read of unwritten output.
// SPDX-License-Identifier: Zlib
//
// Every input is measured with a small output limit, so that a crafted stream cannot ask for
// gigabytes. An accepted stream is then expanded twice, into buffers filled beforehand with
// different bytes: any output byte the decoder reads before writing it would make the two
// expansions differ. The limit must also be exact: the measured size is accepted as a limit
// and one byte less is refused. The one-pass decoder, which grows its buffer and copies in
// pieces that may run past a match, must agree with both on every input.
#include "stream_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::int32_t outputLimitBytes = 1 << 20;

std::vector<std::uint8_t> expandOver(std::span<const std::uint8_t> stream, std::size_t sizeBytes, std::uint8_t fill)
{
    std::vector<std::uint8_t> output(sizeBytes, fill);
    crunch::StreamDecoder::decodeInto(stream, output);
    return output;
}

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using crunch::DecodeStatus;
    using crunch::StreamDecoder;
    const std::span<const std::uint8_t> stream(data, size);
    const crunch::DecodeResult measured = StreamDecoder::measure(stream, outputLimitBytes);
    crunch::DecodedBytes grown;
    const crunch::DecodeResult onePass = StreamDecoder::decode(stream, outputLimitBytes, grown);
    require(onePass.status == measured.status && onePass.sizeBytes == measured.sizeBytes);
    if (measured.status != DecodeStatus::Ok) {
        return 0;
    }
    require(measured.sizeBytes >= 0 && measured.sizeBytes <= outputLimitBytes);
    const crunch::DecodeResult exact = StreamDecoder::measure(stream, measured.sizeBytes);
    require(exact.status == DecodeStatus::Ok && exact.sizeBytes == measured.sizeBytes);
    if (measured.sizeBytes > 0) {
        require(StreamDecoder::measure(stream, measured.sizeBytes - 1).status == DecodeStatus::OutputTooLarge);
    }
    const auto sizeBytes = static_cast<std::size_t>(measured.sizeBytes);
    const std::vector<std::uint8_t> expanded = expandOver(stream, sizeBytes, 0x00);
    require(expanded == expandOver(stream, sizeBytes, 0xA5));
    require(std::equal(grown.begin(), grown.end(), expanded.begin(), expanded.end()));
    return 0;
}

// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
// SPDX-License-Identifier: Zlib
//
// Two paths share one cursor. The fast path (fast_tokens.h) runs while the input and the output
// are far from their ends and takes only tokens it can prove sound; whenever it stops, the
// checked path (checked_token.h) takes exactly one token with every check, and the fast path
// resumes after it. Near the ends of the input or the output, every token goes through the
// checked path. All decisions about damaged streams are the checked path's, so all entry points
// agree with each other on every stream. What the output is (counted, analysed, written into a
// fixed, a growing or the stream's own buffer) is a policy (decode_outputs.h).
//
// Progress, when asked for, is told between tokens by a second build of the loop
// (expandTelling()); without a sink the loop is the plain one.
#include "stream_decoder.h"

#include "checked_token.h"
#include "decode_outputs.h"
#include "fast_tokens_dispatch.h"

#include <algorithm>
#include <limits>

namespace crunch {
namespace {

template <typename Output>
DecodeResult expand(std::span<const std::uint8_t> input, std::int64_t limit, Output& out)
{
    const std::uint8_t* start = input.data();
    const std::uint8_t* end = start + input.size();
    const std::uint8_t* fastStop = std::ssize(input) > inputMarginBytes ? end - inputMarginBytes : start;
    StreamCursor cursor{start};
    const FastTokens fastTokens;
    for (;;) {
        fastTokens(cursor, fastStop, out.pieces());
        const CheckedToken token = checkedToken(cursor, start, end, limit, out);
        if (token.step == TokenStep::End) {
            return {DecodeStatus::Ok, static_cast<std::int32_t>(out.produced())};
        }
        if (token.step == TokenStep::Failed) {
            return {token.status, 0};
        }
    }
}

// expand() that tells progress the stream bytes read after each further progressStepBytes, and
// the whole stream once it decoded. Each stop comes after the step, between tokens: the fast path
// is given a stop no further than the next step, and the checked path takes the token there.
template <typename Output>
DecodeResult expandTelling(std::span<const std::uint8_t> input, std::int64_t limit, Output& out,
                           const ProgressSink& progress)
{
    const std::uint8_t* start = input.data();
    const std::uint8_t* end = start + input.size();
    const std::uint8_t* fastStop = std::ssize(input) > inputMarginBytes ? end - inputMarginBytes : start;
    const auto total = static_cast<std::uint64_t>(input.size());
    // The next point of the stream at which progress is told; the end when it never is again.
    auto nextReport = [end](const std::uint8_t* from) {
        return end - from <= progressStepBytes ? end : from + progressStepBytes;
    };
    const std::uint8_t* reportAt = nextReport(start);
    StreamCursor cursor{start};
    const FastTokens fastTokens;
    for (;;) {
        fastTokens(cursor, std::min(fastStop, reportAt), out.pieces());
        const CheckedToken token = checkedToken(cursor, start, end, limit, out);
        if (token.step == TokenStep::End) {
            progress(total, total);
            return {DecodeStatus::Ok, static_cast<std::int32_t>(out.produced())};
        }
        if (token.step == TokenStep::Failed) {
            return {token.status, 0};
        }
        if (cursor.next >= reportAt && reportAt != end) {
            progress(static_cast<std::uint64_t>(cursor.next - start), total);
            reportAt = nextReport(cursor.next);
        }
    }
}

} // namespace

DecodeResult StreamDecoder::decode(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                   DecodedBytes& output, const ProgressSink& progress)
{
    GrowingOutput out(output, outputLimit, std::ssize(input));
    const DecodeResult result =
        progress ? expandTelling(input, outputLimit, out, progress) : expand(input, outputLimit, out);
    out.finish(result.status == DecodeStatus::Ok ? result.sizeBytes : 0);
    return result;
}

DecodeResult StreamDecoder::measure(std::span<const std::uint8_t> input, std::int32_t outputLimit)
{
    CountingOutput out(outputLimit);
    return expand(input, outputLimit, out);
}

void StreamDecoder::decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                               const ProgressSink& progress)
{
    const auto size = static_cast<std::int64_t>(output.size());
    BufferOutput out(output.data(), 0, size, size);
    static_cast<void>(progress ? expandTelling(input, size, out, progress) : expand(input, size, out));
}

DecodeResult StreamDecoder::analyse(std::span<const std::uint8_t> input, std::int32_t outputLimit, StreamStats& stats)
{
    AnalysingOutput out(outputLimit, input.data());
    const DecodeResult result = expand(input, outputLimit, out);
    stats = out.stats(std::ssize(input), result.sizeBytes);
    return result;
}

DecodeResult StreamDecoder::decodeInPlace(std::span<std::uint8_t> buffer, std::size_t streamBytes)
{
    if (streamBytes > buffer.size()) {
        return {DecodeStatus::StreamOutsideBuffer, 0};
    }
    // Every write ends before the unread stream, inside the buffer, so the admission check bounds
    // the output; the limit only keeps the size within the result's range.
    const auto limit = static_cast<std::int64_t>(
        std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    InPlaceOutput out(buffer.data(), static_cast<std::int64_t>(buffer.size()), limit);
    return expand(buffer.last(streamBytes), limit, out);
}

} // namespace crunch

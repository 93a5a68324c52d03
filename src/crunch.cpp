// crunch - the library's public functions, over the parsers, the writer and the decoder.
// SPDX-License-Identifier: Zlib
#include "crunch/crunch.h"

#include "crunch_writer.h"
#include "lookahead_parse.h"
#include "match_finder.h"
#include "optimal_parse.h"
#include "stream_decoder.h"

#include <algorithm>
#include <new>

namespace crunch {
namespace {

// Joins the parsers, the writer and the stream decoder into calls that report a Status. Crunching
// runs the parser chosen by the mode, which feeds a CrunchWriter whose pieces go to the caller's
// sink. Decoding tries one pass under a modest limit, and only when that is too small measures the
// stream and decodes it again into a buffer of the exact size. Both turn a failed allocation into
// OutOfMemory, and the forms that fill a Bytes leave it empty on failure.
Status statusOf(DecodeStatus status)
{
    switch (status) {
    case DecodeStatus::Ok:
        return Status::Ok;
    case DecodeStatus::Truncated:
        return Status::Truncated;
    case DecodeStatus::DistanceBeforeStart:
        return Status::DistanceBeforeStart;
    case DecodeStatus::RepeatBeforeOutput:
        return Status::RepeatBeforeOutput;
    case DecodeStatus::OutputTooLarge:
        return Status::OutputTooLarge;
    case DecodeStatus::OverwritesStream:
        return Status::OverwritesStream;
    case DecodeStatus::StreamOutsideBuffer:
        return Status::StreamOutsideBuffer;
    }
    // The switch has no default, so a compiler can warn when a new DecodeStatus is left out; this
    // line is for a value outside the enumeration.
    return Status::Truncated;
}

// Every ordinary stream is decoded in one pass into a growing buffer. Only a stream that expands
// further than this is measured first, so that a flood of repeats asking for gigabytes is
// refused before anything that large is allocated.
std::int32_t onePassLimit(std::size_t streamBytes, std::int32_t outputLimit)
{
    // The stream size is capped before the multiplication and widened to 64 bits, so the product
    // cannot overflow. A stream of 100 bytes gives 6400 + 1048576 = 1054976 bytes, unless
    // outputLimit is lower.
    const std::int64_t expansion = static_cast<std::int64_t>(std::min<std::size_t>(streamBytes, maxInputBytes)) * 64;
    return static_cast<std::int32_t>(std::min<std::int64_t>(expansion + (1 << 20), outputLimit));
}

// The caller's output limit, at most maxOutputBytes, in the decoder's 32-bit count.
std::int32_t outputLimitWithin(std::size_t outputLimit)
{
    // The minimum is taken before the cast, because a larger size_t would be cut to an unrelated
    // 32-bit number.
    return static_cast<std::int32_t>(std::min(outputLimit, maxOutputBytes));
}

// Passes progress on only when it grows: a stream that expands past the one-pass limit is read
// again from its start by the second decoding pass.
ProgressSink growingOnly(const ProgressSink& progress)
{
    // An empty sink stays empty, so the decoder is not handed a wrapper that would call nothing.
    if (!progress) {
        return {};
    }
    // progress is captured by reference, so the wrapper must not outlive it. first lets an opening
    // report of 0 through, which done > told would drop. If the first pass got to 60, a second
    // pass reporting 20, 60 and 90 passes on only the 90.
    return [&progress, told = std::uint64_t{0}, first = true](std::uint64_t done,
                                                             std::uint64_t total) mutable {
        if (first || done > told) {
            progress(done, total);
            told = done;
            first = false;
        }
    };
}

Status decodeWithin(std::span<const std::uint8_t> stream, Bytes& output, std::int32_t outputLimit,
                    const ProgressSink& progress)
{
    const ProgressSink heard = growingOnly(progress);
    const std::int32_t firstLimit = onePassLimit(stream.size(), outputLimit);
    const DecodeResult result = StreamDecoder::decode(stream, firstLimit, output, heard);
    // When the first limit was already the caller's, too large is the final answer and a second
    // pass could not change it.
    if (result.status != DecodeStatus::OutputTooLarge || firstLimit == outputLimit) {
        return statusOf(result.status);
    }
    // Measuring runs under the full limit, so damage past the point where the first pass stopped
    // is found before the large buffer is allocated.
    const DecodeResult measured = StreamDecoder::measure(stream, outputLimit);
    if (measured.status != DecodeStatus::Ok) {
        return statusOf(measured.status);
    }
    output.resize(static_cast<std::size_t>(measured.sizeBytes));
    // The result is not looked at because measure has just gone through the same stream with Ok
    // and given the size of this buffer.
    StreamDecoder::decodeInto(stream, output, heard);
    return Status::Ok;
}

// Runs a parser with the fastest match finder this machine has, giving the answers it needs.
template <typename Parse>
std::int64_t parseWith(std::span<const std::uint8_t> input, CrunchWriter& writer, const ProgressSink& progress)
{
    // The finder is set up with the match forms this parser declares, so finder and parser have to
    // come from the same Parse.
    MatchFinder finder(fastestKernel(), MatchMethod::Adaptive, Parse::matchForms);
    Parse parse;
    return parse.parse(input, finder, writer, progress);
}

} // namespace

const char* describe(Status status)
{
    switch (status) {
    case Status::Ok:
        return "done";
    case Status::Truncated:
        return "the stream ends before its end marker";
    case Status::DistanceBeforeStart:
        return "a match reaches before the start of the output";
    case Status::RepeatBeforeOutput:
        return "a repeat comes before any output";
    case Status::OutputTooLarge:
        return "the output would pass the size limit";
    case Status::InputTooLarge:
        return "the input is larger than 2147483647 bytes";
    case Status::OutOfMemory:
        return "not enough memory";
    case Status::OverwritesStream:
        return "decoding in place would write over stream bytes not yet read: the buffer is too small";
    case Status::StreamOutsideBuffer:
        return "the stream is longer than the buffer meant to hold it";
    }
    return "unknown status";
}

CrunchResult crunch(std::span<const std::uint8_t> input, const ByteSink& sink, Mode mode,
                    const ProgressSink& progress)
{
    // Refused before a writer exists, so the sink receives nothing.
    if (input.size() > maxInputBytes) {
        return {Status::InputTooLarge, 0};
    }
    try {
        CrunchWriter writer(sink);
        const std::int64_t bits =
            mode == Mode::Optimal ? parseWith<OptimalParse>(input, writer, progress)
                                  : parseWith<LookaheadParse>(input, writer, progress);
        // Must follow the parse and come before Ok is returned, since the writer completes the
        // stream here.
        writer.finish();
        return {Status::Ok, bits};
    } catch (const std::bad_alloc&) {
        // The sink may already have received pieces by now, so a caller has to drop what it
        // collected. Other exceptions, such as one thrown by the sink, pass through.
        return {Status::OutOfMemory, 0};
    }
}

CrunchResult crunch(std::span<const std::uint8_t> input, Bytes& stream, Mode mode)
{
    stream.clear();
    const CrunchResult result = crunch(
        input, [&stream](std::span<const std::uint8_t> piece) { stream.insert(stream.end(), piece.begin(), piece.end()); },
        mode);
    if (result.status != Status::Ok) {
        // Drops the pieces collected before the failure, so a partial stream is not mistaken for a
        // whole one.
        stream = Bytes();
    }
    return result;
}

Status decode(std::span<const std::uint8_t> stream, Bytes& output, std::size_t outputLimit,
              const ProgressSink& progress)
{
    const std::int32_t limit = outputLimitWithin(outputLimit);
    try {
        const Status status = decodeWithin(stream, output, limit, progress);
        if (status != Status::Ok) {
            // A failed pass can leave decoded bytes behind; they are replaced by an empty buffer.
            output = Bytes();
        }
        return status;
    } catch (const std::bad_alloc&) {
        output = Bytes();
        return Status::OutOfMemory;
    }
}

Status analyse(std::span<const std::uint8_t> stream, StreamStats& stats, std::size_t outputLimit)
{
    const std::int32_t limit = outputLimitWithin(outputLimit);
    return statusOf(StreamDecoder::analyse(stream, limit, stats).status);
}

InPlaceResult decodeInPlace(std::span<std::uint8_t> buffer, std::size_t streamBytes)
{
    const DecodeResult result = StreamDecoder::decodeInPlace(buffer, streamBytes);
    // The size is passed on whatever the status, so the status has to be looked at first.
    return {statusOf(result.status), static_cast<std::size_t>(result.sizeBytes)};
}

const char* version() { return CRUNCH_VERSION; }

} // namespace crunch

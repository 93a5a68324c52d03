// stream_stats - what one analysing pass over a stream tells about it: its tokens and its in-place gap.
//
// The in-place gap is for decoding where the output buffer is the only memory: the stream is
// loaded at the end of a buffer and decoded forward into its start. The buffer must hold the
// stream, and no write may reach a stream byte before the decoder has read it. The decoder reads
// a flag byte when the first of its bits is needed and a data byte when its token needs it, and
// reads all of a token's bytes before the token writes. With N output bytes, a C-byte stream and
// lead = the most the written output ever runs ahead of the stream bytes read (w + 1 - read over
// every written position w, and 0 before anything is read or written), the buffer needs
// N + gap bytes, where
//     gap = max(0, lead - (N - C)).
// The 0 in lead is what keeps the whole stream inside the buffer (N + gap >= C): on a stream that
// never catches up with its own reading (incompressible data) the writes alone would allow a
// buffer one byte shorter than the stream.
#pragma once

#include <cstdint>

namespace crunch {

struct StreamStats {
    std::int64_t streamBytes = 0;  // the whole stream, bytes after the end marker included
    std::int64_t outputBytes = 0;  // what it decodes to
    std::int64_t literals = 0;
    std::int64_t matches = 0;     // tokens with a non-zero offset byte, either form
    std::int64_t repeats = 0;     // offset byte 0 with a length; the end marker is not counted
    std::int64_t inPlaceGap = 0;  // bytes by which an in-place buffer must exceed the output
};

} // namespace crunch

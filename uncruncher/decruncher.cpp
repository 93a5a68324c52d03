// decruncher - expands one crunched file into a named output file.
#include "decruncher.h"

#include "console_messages.h"
#include "stream_decoder.h"

#include <iostream>
#include <limits>
#include <new>

namespace crunch {

// Expands a crunched file in two decoding passes, the first to validate and size the output, the
// second to fill it. load() fills the input member, and decrunch() then measures, allocates,
// decodes and writes. The output file is opened only after decoding, so a damaged stream or a
// failed allocation leaves that path untouched. Each failure prints one message to standard output
// and makes decrunch() return 1.
std::int32_t Decruncher::load(const std::string& path)
{
    const LoadStatus status = input.load(path);
    if (status == LoadStatus::Ok) {
        return 0;
    }
    // The uncruncher has always printed this one message without a line end.
    if (status == LoadStatus::CannotOpen) {
        std::cout << LoadedFile::messageFor(status) << std::flush;
    } else {
        std::cout << LoadedFile::messageFor(status) << std::endl;
    }
    return -1;
}

int Decruncher::decrunch(const std::string& inputPath, const std::string& outputPath)
{
    if (load(inputPath) != 0) {
        return 1;
    }
    const DecodeResult measured = StreamDecoder::measure(input.bytes(), std::numeric_limits<std::int32_t>::max());
    if (measured.status != DecodeStatus::Ok) {
        std::cout << corruptInputMessage << std::endl;
        return 1;
    }
    const auto sizeBytes = static_cast<std::size_t>(measured.sizeBytes);
    // The nothrow form gives null instead of throwing, so the test below can report it. An empty
    // output still passes, as a zero-length array new returns a non-null pointer.
    output.reset(new (std::nothrow) std::uint8_t[sizeBytes]);
    if (!output) {
        std::cout << outOfMemoryMessage << std::endl;
        return 1;
    }
    // Must come before input.release(), because it reads the input a second time.
    StreamDecoder::decodeInto(input.bytes(), {output.get(), sizeBytes});
    input.release();

    if (!stream.open(outputPath)) {
        std::cout << writeFailedMessage << std::endl;
        return 1;
    }
    stream.write(output.get(), sizeBytes);
    output.reset();
    // The result of close() alone decides here whether the writing succeeded; on failure the
    // output is discarded.
    if (!stream.close()) {
        stream.discard();
        std::cout << writeFailedMessage << std::endl;
        return 1;
    }
    return 0;
}

} // namespace crunch

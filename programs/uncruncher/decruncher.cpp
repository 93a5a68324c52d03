// decruncher - expands one crunched file into a named output file.
#include "decruncher.h"

#include "console_messages.h"
#include "stream_decoder.h"

#include <iostream>
#include <limits>
#include <algorithm>

namespace crunch {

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

bool Decruncher::expand()
{
    constexpr std::int32_t outputLimit = std::numeric_limits<std::int32_t>::max();
    // One pass into a growing buffer serves every ordinary stream. Only a stream that expands
    // further than this is measured first, so that a flood of repeats asking for gigabytes is
    // refused before anything that large is allocated.
    const std::int64_t onePassLimit =
        std::min<std::int64_t>(static_cast<std::int64_t>(input.size) * 64 + (1 << 20), outputLimit);
    const DecodeResult result = StreamDecoder::decode(input.bytes(), static_cast<std::int32_t>(onePassLimit), output);
    if (result.status != DecodeStatus::OutputTooLarge || onePassLimit == outputLimit) {
        return result.status == DecodeStatus::Ok;
    }
    const DecodeResult measured = StreamDecoder::measure(input.bytes(), outputLimit);
    if (measured.status != DecodeStatus::Ok) {
        return false;
    }
    output.resize(static_cast<std::size_t>(measured.sizeBytes));
    StreamDecoder::decodeInto(input.bytes(), output);
    return true;
}

int Decruncher::decrunch(const std::string& inputPath, const std::string& outputPath)
{
    if (load(inputPath) != 0) {
        return 1;
    }
    if (!expand()) {
        std::cout << corruptInputMessage << std::endl;
        return 1;
    }
    input.release();

    if (!stream.open(outputPath)) {
        std::cout << writeFailedMessage << std::endl;
        return 1;
    }
    stream.write(output.data(), output.size());
    output = {};
    if (!stream.close()) {
        stream.discard();
        std::cout << writeFailedMessage << std::endl;
        return 1;
    }
    return 0;
}

} // namespace crunch

// decruncher - expands one crunched file into a named output file or standard output.
// SPDX-License-Identifier: Zlib
#include "decruncher.h"

#include "console_messages.h"
#include "crunch/crunch.h"
#include "stream_report.h"

#include <iostream>

namespace crunch {

bool Decruncher::load(const std::string& path)
{
    const LoadStatus status = input.load(path);
    if (status == LoadStatus::Ok) {
        return true;
    }
    // The uncruncher has always printed this one message without a line end.
    if (status == LoadStatus::CannotOpen) {
        messages << LoadedFile::messageFor(status) << std::flush;
    } else {
        messages << LoadedFile::messageFor(status) << std::endl;
    }
    return false;
}

int Decruncher::decrunch(const std::string& inputPath, const std::string& outputPath)
{
    if (!load(inputPath)) {
        return 1;
    }
    Bytes output;
    const Status status = decode(input.bytes(), output);
    if (status != Status::Ok) {
        messages << (isDamaged(status) ? corruptInputMessage : outOfMemoryMessage) << std::endl;
        return 1;
    }
    StreamStats figures;
    if (stats && analyse(input.bytes(), figures) != Status::Ok) {
        messages << corruptInputMessage << std::endl;
        return 1;
    }
    input.release();

    if (!stream.open(outputPath)) {
        messages << writeFailedMessage << std::endl;
        return 1;
    }
    stream.write(output.data(), output.size());
    output = Bytes();
    if (!stream.close()) {
        stream.discard();
        messages << writeFailedMessage << std::endl;
        return 1;
    }
    if (stats) {
        printStreamStats(messages, figures);
    }
    return 0;
}

} // namespace crunch

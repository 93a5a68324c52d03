// decruncher - expands one crunched file into a named output file or standard output.
// SPDX-License-Identifier: Zlib
#include "decruncher.h"

#include "console_messages.h"
#include "crunch/crunch.h"
#include "stream_report.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace crunch {
namespace {

// The display runs through decoding, then writing, each given half of it.
constexpr std::uint64_t phaseSteps = 1000000;
// The output is written in pieces this large, so that a long write shows how far it is.
constexpr std::size_t writePieceBytes = std::size_t{8} << 20;

std::uint64_t share(std::uint64_t done, std::uint64_t total)
{
    return total == 0 ? phaseSteps : std::min(done, total) * phaseSteps / total;
}

} // namespace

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

void Decruncher::writeAll(const Bytes& output, ProgressDisplay& display)
{
    // Without a display the output goes in one write, as it always has.
    const std::size_t most = progress ? writePieceBytes : output.size();
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t piece = std::min(most, output.size() - at);
        stream.write(output.data() + at, piece);
        at += piece;
        display.update(phaseSteps + share(at, output.size()), 2 * phaseSteps);
    }
}

int Decruncher::decrunch(const std::string& inputPath, const std::string& outputPath)
{
    // The run starts here: a slow input counts towards the time before anything is shown.
    // Messages follow only once the display has wiped its line.
    ProgressDisplay display(inputPath, progress, std::cerr);
    if (!load(inputPath)) {
        return 1;
    }
    Bytes output;
    const auto decoding = [&display](std::uint64_t done, std::uint64_t total) {
        display.update(share(done, total), 2 * phaseSteps);
    };
    const Status status = decode(input.bytes(), output, maxOutputBytes, decoding);
    if (status != Status::Ok) {
        display.finish();
        messages << (isDamaged(status) ? corruptInputMessage : outOfMemoryMessage) << std::endl;
        return 1;
    }
    StreamStats figures;
    if (stats && analyse(input.bytes(), figures) != Status::Ok) {
        display.finish();
        messages << corruptInputMessage << std::endl;
        return 1;
    }
    input.release();

    if (!stream.open(outputPath)) {
        display.finish();
        messages << writeFailedMessage << std::endl;
        return 1;
    }
    writeAll(output, display);
    output = Bytes();
    display.finish();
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

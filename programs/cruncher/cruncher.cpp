// cruncher - crunches one file at a time into its output and reports its size.
// SPDX-License-Identifier: Zlib
#include "cruncher.h"

#include "console_messages.h"
#include "output_channel.h"
#include "progress_display.h"
#include "stream_report.h"
#include "utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace crunch {

namespace {
// The report's estimate starts from this many bits; it is not the real file size.
constexpr std::int64_t reportBaseBits = 58;

constexpr const char* verifyFailedMessage = "Verify failed";

// Whether the output name already leads to the input itself (a hard link or a symbolic link to
// it), so that writing the stream would destroy the data it was made from.
bool isTheInput(const std::string& outputPath, const std::string& inputPath)
{
    if (outputPath == standardStreamName || inputPath == standardStreamName) {
        return false;
    }
    std::error_code error;
    return std::filesystem::equivalent(pathFromUtf8(outputPath), pathFromUtf8(inputPath), error);
}
} // namespace

bool Cruncher::load(const std::string& path)
{
    const LoadStatus status = input.load(path);
    if (status != LoadStatus::Ok) {
        messages << LoadedFile::messageFor(status) << std::endl;
        return false;
    }
    return true;
}

bool Cruncher::check(const std::filesystem::path& written, std::span<const std::uint8_t> sent)
{
    if (options.stats && analyse(sent, stats) != Status::Ok) {
        return false;
    }
    if (!options.verify) {
        return true;
    }
    LoadedFile readBack;
    std::span<const std::uint8_t> stream = sent;
    if (!written.empty()) {
        if (readBack.load(utf8FromPath(written)) != LoadStatus::Ok) {
            return false;
        }
        if (readBackFilter) {
            readBackFilter(readBack);
        }
        stream = readBack.bytes();
    }
    Bytes decoded;
    const std::span<const std::uint8_t> original = input.bytes();
    return decode(stream, decoded) == Status::Ok &&
           std::equal(decoded.begin(), decoded.end(), original.begin(), original.end());
}

int Cruncher::crunchFile(const std::string& inputPath, const std::string& outputPath)
{
    if (!load(inputPath)) {
        return 1;
    }
    OutputChannel output;
    if (isTheInput(outputPath, inputPath) || !output.open(outputPath)) {
        input.release();
        return 1;
    }
    messages << "Crunching " << inputPath << "..." << std::endl;
    // The stream goes out as it is made; only a stream that is checked afterwards is also kept.
    const bool keep = options.stats || options.verify;
    Bytes sent;
    ProgressDisplay display(inputPath, options.progress, std::cerr);
    const CrunchResult crunched = crunch(
        input.bytes(),
        [&](std::span<const std::uint8_t> piece) {
            output.write(piece.data(), piece.size());
            if (keep) {
                sent.insert(sent.end(), piece.begin(), piece.end());
            }
        },
        options.mode, [&display](std::uint64_t done, std::uint64_t total) { display.update(done, total); });
    display.finish();
    if (crunched.status != Status::Ok) {
        // Loading refuses inputs too large to crunch, so memory is all that can have failed.
        output.discard();
        input.release();
        messages << outOfMemoryMessage << std::endl;
        return 1;
    }
    const std::int64_t bits = reportBaseBits + crunched.tokenBits;
    messages << std::endl
             << "Original size:" << input.size << std::endl
             << "Crunched size:" << bits / 8 + 1 << std::endl;
    if (!options.verify) {
        input.release();
    }
    const CloseOutcome closed =
        output.close([this, &sent](const std::filesystem::path& written) { return check(written, sent); });
    input.release();
    if (closed == CloseOutcome::Failed) {
        messages << writeFailedMessage << std::endl;
        return 1;
    }
    if (closed == CloseOutcome::Refused) {
        messages << verifyFailedMessage << std::endl;
        return 1;
    }
    if (options.stats) {
        printStreamStats(messages, stats);
    }
    return 0;
}

int crunchFiles(Cruncher& cruncher, const CruncherArguments& arguments)
{
    for (const std::string& file : arguments.files) {
        if (cruncher.crunchFile(file, arguments.outputFor(file)) != 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace crunch

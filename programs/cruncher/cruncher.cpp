// cruncher - crunches one file at a time into FILE.pck and reports its size.
// SPDX-License-Identifier: Zlib
#include "cruncher.h"

#include "console_messages.h"
#include "output_file.h"
#include "utf8_path.h"

#include <filesystem>
#include <iostream>

namespace crunch {

namespace {
// The report's estimate starts from this many bits; it is not the real file size.
constexpr std::int64_t reportBaseBits = 58;

// Whether the output name already leads to the input itself (a hard link or a symbolic link to
// it), so that writing the stream would destroy the data it was made from.
bool isTheInput(const std::string& outputPath, const std::string& inputPath)
{
    std::error_code error;
    return std::filesystem::equivalent(pathFromUtf8(outputPath), pathFromUtf8(inputPath), error);
}
} // namespace

bool Cruncher::load(const std::string& path)
{
    const LoadStatus status = input.load(path);
    if (status != LoadStatus::Ok) {
        std::cout << LoadedFile::messageFor(status) << std::endl;
        return false;
    }
    return true;
}

int Cruncher::crunchFile(const std::string& path)
{
    if (!load(path)) {
        return 1;
    }
    const std::string outputName = path + ".pck";
    OutputFile output;
    if (isTheInput(outputName, path) || !output.open(outputName)) {
        input.release();
        return 1;
    }
    std::cout << "Crunching " << path << "..." << std::endl;
    // The stream goes to the file as it is made, so that it is never held whole.
    const CrunchResult crunched = crunch(
        input.bytes(), [&output](std::span<const std::uint8_t> piece) { output.write(piece.data(), piece.size()); },
        mode);
    if (crunched.status != Status::Ok) {
        // Loading refuses inputs too large to crunch, so memory is all that can have failed.
        output.discard();
        input.release();
        std::cout << outOfMemoryMessage << std::endl;
        return 1;
    }
    const std::int64_t bits = reportBaseBits + crunched.tokenBits;
    std::cout << std::endl
              << "Original size:" << input.size << std::endl
              << "Crunched size:" << bits / 8 + 1 << std::endl;
    input.release();
    if (!output.close()) {
        output.discard();
        std::cout << writeFailedMessage << std::endl;
        return 1;
    }
    return 0;
}

} // namespace crunch

// cruncher - crunches one file at a time into FILE.pck and reports its size.
#include "cruncher.h"

#include "console_messages.h"
#include "crunch_writer.h"
#include "match_finder.h"
#include "optimal_parse.h"
#include "parse_search.h"
#include "utf8_path.h"

#include <filesystem>
#include <iostream>
#include <memory>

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

std::int32_t Cruncher::load(const std::string& path)
{
    const LoadStatus status = input.load(path);
    if (status != LoadStatus::Ok) {
        std::cout << LoadedFile::messageFor(status) << std::endl;
        return -1;
    }
    return 0;
}

std::int64_t Cruncher::crunchTokens(std::span<const std::uint8_t> bytes, CrunchWriter& writer)
{
    if (mode == CrunchMode::Optimal) {
        OptimalParse parse;
        return parse.crunch(bytes, writer);
    }
    return crunchWithSearch(bytes, writer);
}

std::int64_t Cruncher::crunchWithSearch(std::span<const std::uint8_t> bytes, CrunchWriter& writer)
{
    ParseSearch search;
    const auto size = static_cast<std::int32_t>(bytes.size());
    search.setInput(bytes.data(), size);
    // The longest match at every position, found once instead of at every node that reaches it.
    const auto table = std::make_unique_for_overwrite<Match[]>(bytes.size());
    MatchFinder finder(fastestKernel(), MatchMethod::Adaptive, MatchForms::LongOnly);
    finder.scanBackward(bytes, [&table](std::int32_t at, const PositionMatch& match) {
        table[static_cast<std::size_t>(at)] = match.longest;
    });
    search.setMatchTable(table.get());
    std::int32_t position = 0;
    std::int64_t bits = 0;
    while (position < size) {
        const SearchNode* result = search.searchFrom(position);
        writer.emitPath(result);
        position = result->position;
        bits += result->cost;
    }
    return bits;
}

std::int32_t Cruncher::crunchFile(const std::string& path)
{
    CrunchWriter writer;
    if (load(path) != 0) {
        return -1;
    }
    const std::string outputName = path + ".pck";
    if (isTheInput(outputName, path) || writer.open(outputName) != 0) {
        input.release();
        return -1;
    }
    std::cout << "Crunching " << path << "..." << std::endl;
    const std::int64_t bits = reportBaseBits + crunchTokens(input.bytes(), writer);
    std::cout << std::endl
              << "Original size:" << input.size << std::endl
              << "Crunched size:" << bits / 8 + 1 << std::endl;
    input.release();
    if (!writer.finish()) {
        writer.discard();
        std::cout << writeFailedMessage << std::endl;
        return -1;
    }
    return 0;
}

} // namespace crunch

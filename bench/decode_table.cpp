// decode_table - the uncruncher against gzip -d, lz4 -d and zstd -d on large inputs.
// SPDX-License-Identifier: Zlib
//
// Every tool expands its own packing of the same input as a whole process (start-up, reading the
// file, writing the output file), and the tools take turns in every round, so that a busy machine
// slows them alike; each figure is the best of the rounds, and the ratios compare figures of the
// same run. The outputs are removed before every run, so that no tool pays for replacing an old
// one. The library column is crunch::decode() alone, in process, with a fresh output buffer per
// call: no start-up and no file. Inputs are generated here, written to disk and freed before the
// timed runs (a forked child counts the pages it shares with this process until it execs).
#include "decode_table.h"

#include "bench_support.h"
#include "crunch/crunch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

namespace crunch::bench {

namespace {

namespace fs = std::filesystem;

using Buffer = std::vector<std::uint8_t>;

constexpr std::size_t inputBytes = std::size_t{16} << 20;

// The corpus files in name order, again and again, whole, until there are at least 16 MiB.
Buffer corpusRepeated(const fs::path& corpus, int& copies)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    Buffer once;
    for (const fs::path& file : files) {
        const Buffer bytes = readFile(file);
        once.insert(once.end(), bytes.begin(), bytes.end());
    }
    Buffer bytes;
    copies = 0;
    while (!once.empty() && bytes.size() < inputBytes) {
        bytes.insert(bytes.end(), once.begin(), once.end());
        ++copies;
    }
    return bytes;
}

// Words of two to four syllables from a vocabulary of 4096, the word of rank r drawn with weight
// 1/(r + 1) as in natural text, in lines of about 70 characters with some punctuation.
Buffer textLike()
{
    static const char* const syllables[] = {"ka", "te", "ri", "so", "nu", "la", "me", "po", "an", "is",
                                            "or", "ve", "di", "ga", "tho", "er", "in", "qu", "sta", "el"};
    std::mt19937 random(1616);
    std::vector<std::string> vocabulary(4096);
    for (std::string& word : vocabulary) {
        for (std::uint32_t n = 2 + random() % 3; n > 0; --n) {
            word += syllables[random() % std::size(syllables)];
        }
    }
    std::vector<double> cumulative(vocabulary.size());
    double total = 0;
    for (std::size_t r = 0; r < vocabulary.size(); ++r) {
        total += 1.0 / static_cast<double>(r + 1);
        cumulative[r] = total;
    }
    std::uniform_real_distribution<double> pick(0.0, total);
    Buffer bytes;
    bytes.reserve(inputBytes + 64);
    std::size_t lineStart = 0;
    while (bytes.size() < inputBytes) {
        const auto rank = static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), pick(random)) -
                                                   cumulative.begin());
        const std::string& word = vocabulary[std::min(rank, vocabulary.size() - 1)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        if (random() % 12 == 0) {
            bytes.push_back(random() % 3 == 0 ? '.' : ',');
        }
        if (bytes.size() - lineStart > 70) {
            bytes.push_back('\n');
            lineStart = bytes.size();
        } else {
            bytes.push_back(' ');
        }
    }
    bytes.resize(inputBytes);
    return bytes;
}

Buffer incompressible()
{
    std::mt19937_64 random(1617);
    Buffer bytes(inputBytes);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = random();
        for (std::size_t j = 0; j < 8; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    return bytes;
}

// Runs of one byte value, 1000 to 100000 bytes long.
Buffer longRuns()
{
    std::mt19937 random(1618);
    Buffer bytes;
    bytes.reserve(inputBytes);
    while (bytes.size() < inputBytes) {
        const std::size_t length = std::min<std::size_t>(1000 + random() % 99001, inputBytes - bytes.size());
        bytes.insert(bytes.end(), length, static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

// Whether a program of that name is in PATH.
bool installed(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::error_code error;
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / program, error)) {
            return true;
        }
    }
    return false;
}

// One of the tools: how it packs NAME (its standard output is the packed file) and unpacks it
// (the output goes to standard output), except the uncruncher, which names its output itself.
struct Tool {
    std::string column;
    std::string extension;
    std::vector<std::string> pack;    // the input name is appended
    std::vector<std::string> unpack;  // the packed name is appended
    bool available = true;
};

std::vector<Tool> tools(const DecodeTableSetup& setup)
{
    return {
        {"uncrun", ".pck", {setup.cruncher}, {setup.uncruncher}, true},
        {"gzip -d", ".gz", {"gzip", "-c"}, {"gzip", "-d", "-c"}, installed("gzip")},
        {"lz4 -d", ".lz4", {"lz4", "-q", "-c"}, {"lz4", "-d", "-q", "-c"}, installed("lz4")},
        {"zstd -d", ".zst", {"zstd", "-q", "-c"}, {"zstd", "-d", "-q", "-c"}, installed("zstd")},
    };
}

struct Row {
    std::string name;
    std::size_t bytes = 0;
    std::uintmax_t streamBytes = 0;
    std::vector<double> seconds;  // per tool; 0 when unavailable
    double libraryMBps = 0;
    double peakMiB = 0;  // the uncruncher's
    bool identical = true;
};

std::vector<std::string> with(std::vector<std::string> words, const std::string& last)
{
    words.push_back(last);
    return words;
}

// The best time of crunch::decode() on the stream, and whether it gave the input back.
double libraryDecodeSeconds(const fs::path& streamPath, const fs::path& inputPath, int repeats, bool& identical)
{
    const Buffer stream = readFile(streamPath);
    double best = 0;
    for (int i = 0; i < std::max(3, repeats); ++i) {
        Bytes output;
        const auto start = std::chrono::steady_clock::now();
        const Status status = decode(stream, output);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = i == 0 ? seconds : std::min(best, seconds);
        if (i == 0) {
            const Buffer input = readFile(inputPath);
            identical = status == Status::Ok && std::equal(output.begin(), output.end(), input.begin(), input.end());
        }
    }
    return best;
}

Row measureRow(const DecodeTableSetup& setup, const std::vector<Tool>& all, const std::string& name, Buffer input)
{
    Row row;
    row.name = name;
    row.bytes = input.size();
    writeFile(setup.folder / name, input);
    input = Buffer();
    for (const Tool& tool : all) {
        if (tool.available) {
            const std::string packed = tool.column == "uncrun" ? "" : (setup.folder / (name + tool.extension)).string();
            static_cast<void>(run(with(tool.pack, name), setup.folder, 1, packed));
        }
    }
    row.streamBytes = sizeOf(setup.folder / (name + ".pck"));
    row.seconds.assign(all.size(), 0);
    for (int round = 0; round < setup.repeats; ++round) {
        for (std::size_t t = 0; t < all.size(); ++t) {
            if (!all[t].available) {
                continue;
            }
            const fs::path output = setup.folder / (name + all[t].extension + ".out");
            std::error_code ignored;
            fs::remove(output, ignored);
            const bool namesItsOutput = t == 0;
            const std::vector<std::string> argv =
                namesItsOutput ? std::vector<std::string>{setup.uncruncher, name + ".pck", output.filename().string()}
                      : with(all[t].unpack, name + all[t].extension);
            const Timing timing = run(argv, setup.folder, 1, namesItsOutput ? "" : output.string());
            row.identical = row.identical && timing.status == 0;
            if (round == 0 || timing.seconds < row.seconds[t]) {
                row.seconds[t] = timing.seconds;
            }
            if (namesItsOutput) {
                row.peakMiB = std::max(row.peakMiB, timing.peakMiB);
            }
        }
    }
    const Buffer original = readFile(setup.folder / name);
    for (const Tool& tool : all) {
        if (tool.available) {
            row.identical = row.identical && readFile(setup.folder / (name + tool.extension + ".out")) == original;
        }
    }
    bool libraryIdentical = false;
    const double seconds =
        libraryDecodeSeconds(setup.folder / (name + ".pck"), setup.folder / name, setup.repeats, libraryIdentical);
    row.identical = row.identical && libraryIdentical;
    row.libraryMBps = static_cast<double>(row.bytes) / 1e6 / seconds;
    for (const Tool& tool : all) {
        std::error_code ignored;
        fs::remove(setup.folder / (name + tool.extension), ignored);
        fs::remove(setup.folder / (name + tool.extension + ".out"), ignored);
    }
    return row;
}

void printRow(const Row& row, const std::vector<Tool>& all)
{
    std::printf("%-15s %9zu %9ju", row.name.c_str(), row.bytes, row.streamBytes);
    for (std::size_t t = 0; t < all.size(); ++t) {
        if (all[t].available) {
            std::printf(" %8.4f", row.seconds[t]);
        } else {
            std::printf(" %8s", "n/a");
        }
    }
    for (std::size_t t = 1; t < all.size(); ++t) {
        if (all[t].available) {
            std::printf(" %7.2f", row.seconds[0] / row.seconds[t]);
        } else {
            std::printf(" %7s", "n/a");
        }
    }
    std::printf(" %9.0f %8.1f\n", row.libraryMBps, row.peakMiB);
}

} // namespace

bool printDecodeTable(const DecodeTableSetup& setup)
{
    const std::vector<Tool> all = tools(setup);
    fs::create_directories(setup.folder);
    int copies = 0;
    Buffer corpus = corpusRepeated(setup.corpus, copies);

    std::printf("\nDecoding large inputs: each tool expands its own packing (default level) as a whole process,\n"
                "the tools in turns, best of %d rounds; x = uncrun time / that tool's time; lib = decode() in\n"
                "process, no start-up, no file; peak = uncrun's peak resident memory\n",
                setup.repeats);
    std::printf("%-15s %9s %9s", "input", "bytes", ".pck");
    for (const Tool& tool : all) {
        std::printf(" %8s", tool.column.c_str());
    }
    for (std::size_t t = 1; t < all.size(); ++t) {
        std::printf(" %7s", ("x " + all[t].column.substr(0, all[t].column.find(' '))).c_str());
    }
    std::printf(" %9s %8s\n", "lib MB/s", "peak MiB");

    std::vector<Row> rows;
    if (!corpus.empty()) {
        rows.push_back(measureRow(setup, all, "corpus x" + std::to_string(copies), std::move(corpus)));
        printRow(rows.back(), all);
    }
    rows.push_back(measureRow(setup, all, "text-like", textLike()));
    printRow(rows.back(), all);
    rows.push_back(measureRow(setup, all, "incompressible", incompressible()));
    printRow(rows.back(), all);
    rows.push_back(measureRow(setup, all, "long runs", longRuns()));
    printRow(rows.back(), all);
    std::printf("\n");

    bool holds = true;
    const auto check = [&holds](bool ok, const std::string& what) {
        std::printf("  %-58s %s\n", what.c_str(), ok ? "holds" : "DOES NOT HOLD");
        holds = holds && ok;
    };
    const auto unavailable = [](const Tool& tool, const std::string& what) {
        std::printf("  %-58s %s\n", what.c_str(), ("unavailable: " + tool.unpack[0] + " is not installed").c_str());
    };
    bool identical = true, noneSlower = true;
    for (const Row& row : rows) {
        identical = identical && row.identical;
        noneSlower = noneSlower && (!all[1].available || row.seconds[0] <= row.seconds[1]);
    }
    check(identical, "every output is byte-identical to its input");
    if (rows.front().name.starts_with("corpus")) {
        const Row& c = rows.front();
        if (all[1].available) {
            check(c.seconds[0] <= 0.5 * c.seconds[1], "corpus: uncruncher time <= 0.5 x gzip -d");
        } else {
            unavailable(all[1], "corpus: uncruncher time <= 0.5 x gzip -d");
        }
        if (all[2].available) {
            check(c.seconds[0] <= 1.5 * c.seconds[2], "corpus: uncruncher time <= 1.5 x lz4 -d");
        } else {
            unavailable(all[2], "corpus: uncruncher time <= 1.5 x lz4 -d");
        }
    } else {
        std::printf("  no corpus: the corpus limits are not measured\n");
    }
    if (all[1].available) {
        check(noneSlower, "every input: uncruncher time <= gzip -d");
    } else {
        unavailable(all[1], "every input: uncruncher time <= gzip -d");
    }
    std::error_code ignored;
    fs::remove_all(setup.folder, ignored);
    return holds;
}

} // namespace crunch::bench

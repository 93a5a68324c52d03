// crunch_bench - times cruncher and uncruncher as whole processes against gzip on the same files.
// SPDX-License-Identifier: Zlib
//
// Usage: crunch_bench [--repeat N] [CRUNCHER UNCRUNCHER CORPUS_DIR]
// Every figure is the best of N runs (default 3) of a fresh process, measured with a monotonic
// clock around fork and wait4; wait4 also gives the peak resident memory of the child. All files
// are copied or generated into a fresh folder under the system's temporary directory, removed at
// the end. Tables: the corpus against gzip, the worst cases and scaling to 16 MiB, periodic inputs
// and scaling to 512 MiB (worst_case_tables), the counter kernels side by side (kernel_table),
// and --optimal against the default mode. Exit status 0 when every limit holds, 1 when one does
// not, 2 when the setup fails. Last, decoding large inputs against gzip, lz4 and zstd (decode_table).
#include "bench_support.h"
#include "decode_table.h"
#include "kernel_table.h"
#include "m6502_table.h"
#include "z80_table.h"
#include "worst_case_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace crunch::bench;

namespace {

int repeats = 3;

struct Generated {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Generated> worstCases(std::size_t size)
{
    std::mt19937 random(12345);
    std::vector<Generated> cases = {{"one-byte", {}}, {"period-3", {}}, {"two-letters", {}}, {"random", {}}};
    for (std::size_t i = 0; i < size; ++i) {
        cases[0].bytes.push_back('a');
        cases[1].bytes.push_back(static_cast<std::uint8_t>("abc"[i % 3]));
        cases[2].bytes.push_back(static_cast<std::uint8_t>('a' + (random() & 1)));
        cases[3].bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return cases;
}

// Copies the corpus into every folder, and writes the worst cases and the scaling inputs (the
// corpus files one after another, repeated) into the first two. Returns their names and sizes:
// worst cases first, then the scaling inputs by size.
std::vector<std::pair<std::string, std::size_t>> prepareInputs(const fs::path& corpus, const std::vector<std::string>& names,
                                                               const std::vector<fs::path>& folders)
{
    std::vector<std::uint8_t> mixed;
    for (const std::string& name : names) {
        const auto bytes = readFile(corpus / name);
        mixed.insert(mixed.end(), bytes.begin(), bytes.end());
        for (const fs::path& folder : folders) {
            writeFile(folder / name, bytes);
        }
    }
    std::vector<Generated> inputs = worstCases(std::size_t{4} << 20);
    for (const std::size_t mebibytes : {1, 4, 16}) {
        Generated scaled{"corpus-" + std::to_string(mebibytes) + "MiB", {}};
        while (scaled.bytes.size() < (mebibytes << 20)) {
            const std::size_t take = std::min(mixed.size(), (mebibytes << 20) - scaled.bytes.size());
            scaled.bytes.insert(scaled.bytes.end(), mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(take));
        }
        inputs.push_back(std::move(scaled));
    }
    std::vector<std::pair<std::string, std::size_t>> written;
    for (const Generated& input : inputs) {
        writeFile(folders[0] / input.name, input.bytes);
        writeFile(folders[1] / input.name, input.bytes);
        written.emplace_back(input.name, input.bytes.size());
    }
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else {
            positional.push_back(arg);
        }
    }
    if (!positional.empty() && positional.size() != 3) {
        std::fprintf(stderr, "usage: crunch_bench [--repeat N] [CRUNCHER UNCRUNCHER CORPUS_DIR]\n");
        return 2;
    }
    const std::string cruncher = fs::absolute(positional.empty() ? CRUNCH_BENCH_CRUNCHER : positional[0]).string();
    const std::string uncruncher = fs::absolute(positional.empty() ? CRUNCH_BENCH_UNCRUNCHER : positional[1]).string();
    const fs::path corpus = positional.empty() ? CRUNCH_BENCH_CORPUS : positional[2];
    std::error_code missing;
    if (!fs::is_directory(corpus, missing)) {
        std::fprintf(stderr, "no corpus folder '%s': configure with -DCRUNCH_CORPUS_DIR=FOLDER or pass one\n",
                     corpus.c_str());
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "crunch_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 2;
    }
    const fs::path work = pattern;
    const fs::path plain = work / "default";
    const fs::path optimal = work / "optimal";
    const fs::path gzipped = work / "gzip";
    for (const fs::path& folder : {plain, optimal, gzipped}) {
        fs::create_directories(folder);
    }

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        std::fprintf(stderr, "no files in %s\n", corpus.c_str());
        return 2;
    }
    const auto generated = prepareInputs(corpus, names, {plain, optimal, gzipped});
    std::printf("crunch_bench: best of %d runs per figure, in %s\n\n", repeats, work.c_str());

    // Corpus: crunch and expand every file, side by side with gzip -9 and gzip -d.
    // Times in seconds; "t ratio" is a time ratio (ours over gzip's), not a compression ratio.
    std::printf("%-16s %9s %9s %8s %8s %7s %9s %8s %8s %7s\n", "file", "bytes", ".pck", "crunch", "gzip -9", "t ratio",
                ".gz", "uncrun", "gzip -d", "t ratio");
    double crunchTotal = 0, gzipTotal = 0, uncrunchTotal = 0, gunzipTotal = 0, aliceGzipRate = 0;
    bool roundTrips = true;
    std::uintmax_t corpusBytes = 0;
    for (const std::string& name : names) {
        corpusBytes += sizeOf(corpus / name);
        const Timing crunch = run({cruncher, name}, plain, repeats);
        const Timing gzip = run({"gzip", "-9", "-c", name}, gzipped, repeats, (gzipped / (name + ".gz")).string());
        const Timing uncrunch = run({uncruncher, name + ".pck", name + ".out"}, plain, repeats);
        const Timing gunzip = run({"gzip", "-d", "-c", name + ".gz"}, gzipped, repeats, (gzipped / (name + ".out")).string());
        roundTrips = roundTrips && crunch.status == 0 && uncrunch.status == 0 &&
                     readFile(plain / (name + ".out")) == readFile(corpus / name) &&
                     readFile(gzipped / (name + ".out")) == readFile(corpus / name);
        crunchTotal += crunch.seconds;
        gzipTotal += gzip.seconds;
        uncrunchTotal += uncrunch.seconds;
        gunzipTotal += gunzip.seconds;
        if (name == "alice29.txt") {
            aliceGzipRate = mebibytesPerSecond(sizeOf(corpus / name), gzip.seconds);
        }
        std::printf("%-16s %9ju %9ju %8.4f %8.4f %7.2f %9ju %8.4f %8.4f %7.2f\n", name.c_str(), sizeOf(corpus / name),
                    sizeOf(plain / (name + ".pck")), crunch.seconds, gzip.seconds, crunch.seconds / gzip.seconds,
                    sizeOf(gzipped / (name + ".gz")), uncrunch.seconds, gunzip.seconds, uncrunch.seconds / gunzip.seconds);
    }
    std::printf("%-16s %9ju %9s %8.4f %8.4f %7.2f %9s %8.4f %8.4f %7.2f\n\n", "total", corpusBytes,
                "", crunchTotal, gzipTotal, crunchTotal / gzipTotal, "", uncrunchTotal, gunzipTotal,
                uncrunchTotal / gunzipTotal);
    verdict(roundTrips, "every file round-trips through both tools");
    verdict(crunchTotal <= gzipTotal, "cruncher time / gzip -9 time <= 1.0");
    verdict(uncrunchTotal <= gunzipTotal, "uncruncher time / gzip -d time <= 1.0");

    // Worst cases and scaling, with the peak memory of every run.
    std::printf("\ngzip -9 on alice29.txt: %.2f MiB/s\n", aliceGzipRate);
    std::printf("%-16s %9s %8s %9s %10s %9s %9s\n", "input", "bytes", "crunch", "MiB/s", "vs alice", "peak MiB", "limit MiB");
    const std::vector<std::pair<std::string, std::size_t>>& inputs = generated;
    bool worstFastEnough = true, memoryWithin = true;
    std::vector<double> scalingRates;
    std::vector<std::pair<std::string, double>> defaultTimes;
    for (const auto& [name, size] : inputs) {
        const Timing crunch = run({cruncher, name}, plain, repeats);
        const double rate = mebibytesPerSecond(size, crunch.seconds);
        const double limitMiB = 6.0 * static_cast<double>(size) / (1024.0 * 1024.0) + 16.0;
        memoryWithin = memoryWithin && crunch.peakMiB <= limitMiB && crunch.status == 0;
        if (name.starts_with("corpus-")) {
            scalingRates.push_back(rate);
        } else {
            worstFastEnough = worstFastEnough && rate >= 0.5 * aliceGzipRate;
            defaultTimes.emplace_back(name, crunch.seconds);
        }
        std::printf("%-16s %9zu %8.3f %9.2f %10.2f %9.1f %9.1f\n", name.c_str(), size, crunch.seconds,
                    rate, rate / aliceGzipRate, crunch.peakMiB, limitMiB);
    }
    const auto [slowest, fastest] = std::minmax_element(scalingRates.begin(), scalingRates.end());
    std::printf("\n");
    verdict(worstFastEnough, "worst cases crunch at >= 0.5 x gzip -9 on alice29.txt");
    std::printf("  scaling 1/4/16 MiB: slowest throughput is %.2f of the fastest\n", *slowest / *fastest);
    verdict(*slowest >= 0.8 * *fastest, "scaling throughput within 20% (linear time)");
    verdict(memoryWithin, "peak memory <= 6 bytes per input byte + 16 MiB");

    const fs::path worstCases = work / "worst-cases";
    fs::create_directories(worstCases);
    const WorstCaseSetup setup{cruncher, worstCases, repeats, aliceGzipRate};
    periodicFamilyTable(setup);
    scalingTable(setup);
    kernelTable(repeats);

    // The optimal mode against the default mode, on the corpus and on the worst cases.
    std::printf("\n--optimal against the default mode\n");
    std::printf("%-16s %9s %9s %8s %8s %6s\n", "file", "default", "optimal", "gain %", "time", "x dflt");
    bool optimalCrunches = true;
    std::vector<std::pair<std::string, double>> optimalCases;
    for (const std::string& name : names) {
        optimalCases.emplace_back(name, -1.0);
    }
    optimalCases.insert(optimalCases.end(), defaultTimes.begin(), defaultTimes.end());
    for (auto& [name, defaultSeconds] : optimalCases) {
        if (defaultSeconds < 0) {
            defaultSeconds = run({cruncher, name}, plain, repeats).seconds;
        }
        const Timing t = run({cruncher, "--optimal", name}, optimal, repeats);
        const auto plainSize = sizeOf(plain / (name + ".pck"));
        const auto optimalSize = sizeOf(optimal / (name + ".pck"));
        if (t.status != 0 || optimalSize == 0) {
            std::printf("%-16s --optimal failed (exit status %d)\n", name.c_str(), t.status);
            optimalCrunches = false;
            continue;
        }
        std::printf("%-16s %9ju %9ju %8.2f %8.3f %6.2f\n", name.c_str(), plainSize, optimalSize,
                    100.0 * (static_cast<double>(plainSize) - static_cast<double>(optimalSize)) / static_cast<double>(plainSize),
                    t.seconds, t.seconds / defaultSeconds);
    }
    std::printf("\n");
    verdict(optimalCrunches, "every file crunches with --optimal");

    countVerdict(printM6502Table(cruncher, corpus.string(), work.string()));
    countVerdict(printDecodeTable({cruncher, uncruncher, corpus, work / "decode", repeats}));
    countVerdict(printZ80Table());

    std::error_code ignored;
    fs::remove_all(work, ignored);
    std::printf("\n%s\n", everyVerdictHolds() ? "all limits hold" : "SOME LIMITS DO NOT HOLD");
    return everyVerdictHolds() ? 0 : 1;
}

// worst_case_tables - the cruncher on long periodic inputs and on inputs of growing size.
// SPDX-License-Identifier: Zlib
//
// The periodic family is where matches are long at several distances at once (every multiple of
// the period), longer than the 65535-byte length cap once the input passes about 64 KiB; a
// changed byte every few tens of thousands ends them all at once. The scaling inputs are the
// simplest data (zeros, one run to the end) and text-like data (words of a fixed vocabulary in
// skewed proportions, in lines), each at three sizes; the rate at the largest must be close to
// the rate at the smallest. Inputs are generated here, written to disk and freed before the
// timed runs.
#include "worst_case_tables.h"

#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace crunch::bench {

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20;

using Bytes = std::vector<std::uint8_t>;

// A random pattern of period bytes repeated to size bytes, with the byte at every multiple of
// changeEvery (none when 0) changed.
Bytes periodic(std::size_t period, std::size_t size, std::size_t changeEvery)
{
    std::mt19937 random(static_cast<std::uint32_t>(period));
    Bytes pattern(period);
    for (auto& byte : pattern) {
        byte = static_cast<std::uint8_t>(random());
    }
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = pattern[i % period];
    }
    for (std::size_t at = changeEvery; changeEvery != 0 && at < size; at += changeEvery) {
        bytes[at] ^= 0x5A;
    }
    return bytes;
}

// Words of 1 to 12 letters from a vocabulary of 8192, drawn log-uniformly (a few words are
// common, most rare, as in text), separated by spaces and now and then by punctuation and line
// breaks.
Bytes textLike(std::size_t size)
{
    std::mt19937 random(2024);
    std::vector<Bytes> vocabulary(8192);
    for (Bytes& word : vocabulary) {
        word.resize(1 + random() % 12);
        for (auto& letter : word) {
            letter = static_cast<std::uint8_t>('a' + random() % 26);
        }
    }
    std::uniform_real_distribution<double> spread(0.0, std::log(static_cast<double>(vocabulary.size())));
    Bytes bytes;
    bytes.reserve(size + 16);
    std::size_t lineStart = 0;
    while (bytes.size() < size) {
        const auto index = static_cast<std::size_t>(std::exp(spread(random))) - 1;
        const Bytes& word = vocabulary[std::min(index, vocabulary.size() - 1)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        const std::uint32_t mark = random() % 16;
        if (mark == 0) {
            bytes.push_back(',');
        } else if (mark == 1) {
            bytes.push_back('.');
        }
        if (bytes.size() - lineStart > 72) {
            bytes.push_back('\n');
            lineStart = bytes.size();
        } else {
            bytes.push_back(' ');
        }
    }
    bytes.resize(size);
    return bytes;
}

// size zero bytes written a piece at a time, so that the benchmark never holds them.
void writeZeros(const std::filesystem::path& path, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const Bytes piece(mebibyte, 0);
    for (std::size_t written = 0; file != nullptr && written < size; written += piece.size()) {
        std::fwrite(piece.data(), 1, std::min(piece.size(), size - written), file);
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

struct Rates {
    Timing plain;
    Timing optimal;
};

// Crunches name in folder in both modes; the streams are left as name.pck and name.optimal.pck.
Rates crunchBothModes(const WorstCaseSetup& setup, const std::string& name, int repeats)
{
    Rates rates;
    rates.plain = run({setup.cruncher, name}, setup.folder, repeats);
    std::error_code ignored;
    std::filesystem::rename(setup.folder / (name + ".pck"), setup.folder / (name + ".default.pck"), ignored);
    rates.optimal = run({setup.cruncher, "--optimal", name}, setup.folder, repeats);
    return rates;
}

} // namespace

void periodicFamilyTable(const WorstCaseSetup& setup)
{
    struct Row {
        std::size_t period;
        std::size_t changeEvery;
        std::size_t mebibytes;
    };
    const Row rows[] = {
        {60, 0, 1},      {63, 0, 1},      {64, 0, 1},      {200, 0, 1},    {256, 0, 1},     {1000, 0, 1},
        {2046, 0, 1},    {60, 70000, 1},  {63, 70000, 1},  {200, 20000, 1}, {200, 70000, 1}, {256, 70000, 1},
        {1000, 70000, 1}, {2046, 70000, 1}, {200, 0, 16},  {200, 70000, 16},
    };
    std::printf("\nperiodic inputs: a random pattern of PERIOD bytes repeated, plain or with a byte changed every N\n");
    std::printf("%-24s %9s %9s %8s %8s %9s %8s %8s\n", "input", "bytes", ".pck", "crunch", "MiB/s", "optimal",
                "MiB/s", "vs alice");
    bool fastEnough = true;
    bool optimalNoLarger = true;
    for (const Row& row : rows) {
        std::string name = "period-" + std::to_string(row.period);
        if (row.changeEvery != 0) {
            name.append("-every-").append(std::to_string(row.changeEvery));
        }
        if (row.mebibytes != 1) {
            name.append("-").append(std::to_string(row.mebibytes)).append("MiB");
        }
        const std::size_t size = row.mebibytes * mebibyte;
        writeFile(setup.folder / name, periodic(row.period, size, row.changeEvery));
        const Rates rates = crunchBothModes(setup, name, setup.repeats);
        const double plainRate = mebibytesPerSecond(size, rates.plain.seconds);
        const double optimalRate = mebibytesPerSecond(size, rates.optimal.seconds);
        const double slower = std::min(plainRate, optimalRate);
        fastEnough = fastEnough && slower >= 0.5 * setup.aliceGzipRate && rates.plain.status == 0 &&
                     rates.optimal.status == 0;
        // The optimal parse is never larger than the default one.
        const auto plainBytes = sizeOf(setup.folder / (name + ".default.pck"));
        const auto optimalBytes = sizeOf(setup.folder / (name + ".pck"));
        optimalNoLarger = optimalNoLarger && optimalBytes != 0 && optimalBytes <= plainBytes;
        std::printf("%-24s %9zu %9ju %8.3f %8.2f %9.3f %8.2f %8.2f\n", name.c_str(), size, plainBytes,
                    rates.plain.seconds, plainRate, rates.optimal.seconds, optimalRate, slower / setup.aliceGzipRate);
        std::error_code ignored;
        for (const std::string& file : {name, name + ".pck", name + ".default.pck"}) {
            std::filesystem::remove(setup.folder / file, ignored);
        }
    }
    std::printf("\n");
    verdict(fastEnough, "periodic inputs crunch at >= 0.5 x gzip -9 on alice29.txt");
    verdict(optimalNoLarger, "periodic inputs: --optimal never larger than the default");
}

void scalingTable(const WorstCaseSetup& setup)
{
    constexpr std::size_t sizes[] = {16, 128, 512};
    std::printf("\nscaling: the same kind of input at %zu, %zu and %zu MiB (the two larger run once)\n", sizes[0],
                sizes[1], sizes[2]);
    std::printf("%-16s %9s %8s %8s %9s %8s %9s %9s\n", "input", "bytes", "crunch", "MiB/s", "optimal", "MiB/s",
                "peak MiB", "limit MiB");
    bool memoryWithin = true;
    bool ratesHold = true;
    for (const char* kind : {"zeros", "text-like"}) {
        const bool zeros = std::string(kind) == "zeros";
        const auto nameOf = [kind](std::size_t mebibytes) {
            return std::string(kind) + "-" + std::to_string(mebibytes) + "MiB";
        };
        {
            // Every size is written before any is timed: children forked from here share this
            // memory until they exec.
            const Bytes text = zeros ? Bytes{} : textLike(sizes[2] * mebibyte);
            for (const std::size_t mebibytes : sizes) {
                if (zeros) {
                    writeZeros(setup.folder / nameOf(mebibytes), mebibytes * mebibyte);
                } else {
                    const auto end = text.begin() + static_cast<std::ptrdiff_t>(mebibytes * mebibyte);
                    writeFile(setup.folder / nameOf(mebibytes), Bytes(text.begin(), end));
                }
            }
        }
        std::vector<double> plainRates;
        std::vector<double> optimalRates;
        for (const std::size_t mebibytes : sizes) {
            const std::size_t size = mebibytes * mebibyte;
            const std::string name = nameOf(mebibytes);
            const Rates rates = crunchBothModes(setup, name, mebibytes == sizes[0] ? setup.repeats : 1);
            const double limitMiB = 6.0 * static_cast<double>(mebibytes) + 16.0;
            const double peakMiB = std::max(rates.plain.peakMiB, rates.optimal.peakMiB);
            memoryWithin = memoryWithin && peakMiB <= limitMiB && rates.plain.status == 0 && rates.optimal.status == 0;
            plainRates.push_back(mebibytesPerSecond(size, rates.plain.seconds));
            optimalRates.push_back(mebibytesPerSecond(size, rates.optimal.seconds));
            std::printf("%-16s %9zu %8.3f %8.2f %9.3f %8.2f %9.1f %9.1f\n", name.c_str(), size, rates.plain.seconds,
                        plainRates.back(), rates.optimal.seconds, optimalRates.back(), peakMiB, limitMiB);
            std::error_code ignored;
            for (const std::string& file : {name, name + ".pck", name + ".default.pck"}) {
                std::filesystem::remove(setup.folder / file, ignored);
            }
        }
        // Growing inputs must not slow down: the larger sizes against the smallest.
        const auto heldFrom = [](const std::vector<double>& rates) {
            return *std::min_element(rates.begin() + 1, rates.end()) / rates.front();
        };
        ratesHold = ratesHold && heldFrom(plainRates) >= 0.8 && heldFrom(optimalRates) >= 0.8;
        std::printf("  %s: the slower larger size at %.2f of the rate at %zu MiB (default), %.2f (--optimal)\n", kind,
                    heldFrom(plainRates), sizes[0], heldFrom(optimalRates));
    }
    std::printf("\n");
    verdict(ratesHold, "scaling to 512 MiB: rate >= 0.8 x the rate at 16 MiB");
    verdict(memoryWithin, "scaling: peak memory <= 6 bytes per input byte + 16 MiB");
}

} // namespace crunch::bench

// kernel_table - every counter kernel this machine runs, timed side by side on the same inputs.
// SPDX-License-Identifier: Zlib
//
// The inputs are chosen for the counts they give: a run with a changed byte every 1000 keeps
// counts of 16 bits, two letters keep them below 255 (byte-wide counts, where a kernel has
// them), text-like words make the finder use the pairs nearly everywhere. The finder runs in
// this process, so the figures are the kernels' own, without the parse or the files.
#include "kernel_table.h"

#include "bench_support.h"
#include "match_finder.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace crunch::bench {

namespace {

constexpr std::size_t inputBytes = std::size_t{1} << 20;

using Bytes = std::vector<std::uint8_t>;

struct Input {
    const char* name;
    Bytes bytes;
};

std::vector<Input> kernelInputs()
{
    std::mt19937 random(99);
    Bytes run(inputBytes, 'a');
    for (std::size_t at = 1000; at < run.size(); at += 1000) {
        run[at] = 'b';
    }
    Bytes letters(inputBytes);
    for (auto& byte : letters) {
        byte = static_cast<std::uint8_t>('a' + (random() & 1));
    }
    Bytes words;
    while (words.size() < inputBytes) {
        const std::size_t length = 1 + random() % 8;
        const std::uint32_t word = random() % 512;
        for (std::size_t i = 0; i < length; ++i) {
            words.push_back(static_cast<std::uint8_t>('a' + (word * 7 + i * 13) % 26));
        }
        words.push_back(' ');
    }
    words.resize(inputBytes);
    return {{"run, change per 1000", std::move(run)}, {"two-letters", std::move(letters)}, {"text-like", std::move(words)}};
}

struct Scan {
    double seconds = 0;
    std::uint64_t digest = 0;  // of every answer, to compare kernels
};

Scan timeScan(const Bytes& input, const CounterKernel& kernel, MatchMethod method, int repeats)
{
    Scan best;
    for (int i = 0; i < std::max(1, repeats); ++i) {
        std::uint64_t digest = 0;
        MatchFinder finder(kernel, method, MatchForms::LongAndShort);
        const auto start = std::chrono::steady_clock::now();
        finder.scanBackward(input, [&digest](std::int32_t, const PositionMatch& match) {
            digest = digest * 1000003 + match.longest.distance * 65536u + match.longest.length;
            digest = digest * 1000003 + match.shortForm.distance * 65536u + match.shortForm.length;
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (i == 0 || seconds < best.seconds) {
            best.seconds = seconds;
        }
        best.digest = digest;
    }
    return best;
}

} // namespace

void kernelTable(int repeats)
{
    std::printf("\nmatch finder kernels, in process, %zu-byte inputs (MiB/s)\n", inputBytes);
    std::printf("%-22s %-8s %10s %10s\n", "input", "kernel", "counters", "adaptive");
    bool allAgree = true;
    for (const Input& input : kernelInputs()) {
        std::uint64_t reference = 0;
        bool first = true;
        for (const CounterKernel* kernel : counterKernels) {
            if (!kernel->available()) {
                std::printf("%-22s %-8s %10s %10s\n", input.name, kernel->name, "-", "-");
                continue;
            }
            const Scan counters = timeScan(input.bytes, *kernel, MatchMethod::Counters, repeats);
            const Scan adaptive = timeScan(input.bytes, *kernel, MatchMethod::Adaptive, repeats);
            if (first) {
                reference = counters.digest;
                first = false;
            }
            allAgree = allAgree && counters.digest == reference && adaptive.digest == reference;
            std::printf("%-22s %-8s %10.2f %10.2f\n", input.name, kernel->name,
                        mebibytesPerSecond(input.bytes.size(), counters.seconds),
                        mebibytesPerSecond(input.bytes.size(), adaptive.seconds));
        }
    }
    std::printf("\n");
    verdict(allAgree, "every kernel finds the same matches");
}

} // namespace crunch::bench

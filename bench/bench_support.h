// bench_support - what every table of the benchmark shares: timed child processes, files, verdicts.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace crunch::bench {

struct Timing {
    double seconds = 0;
    double peakMiB = 0;  // peak resident memory of the child
    int status = -1;     // exit status, -1 when the process did not exit normally
};

// Runs argv in folder with standard output sent to outputPath (discarded when empty), repeats
// times (at least once), and returns the best time with the peak memory and status of the last
// run. Every run is a fresh process, timed with a monotonic clock around fork and wait4.
[[nodiscard]] Timing run(const std::vector<std::string>& argv, const std::filesystem::path& folder, int repeats,
                         const std::string& outputPath = "");

[[nodiscard]] std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// 0 when the file does not exist.
[[nodiscard]] std::uintmax_t sizeOf(const std::filesystem::path& path);

[[nodiscard]] double mebibytesPerSecond(std::uintmax_t bytes, double seconds);

// Prints one limit and whether it holds; the benchmark fails when any does not.
void verdict(bool holds, const char* what);
// Counts the outcome of a table that prints its own verdicts.
void countVerdict(bool holds);
[[nodiscard]] bool everyVerdictHolds();

} // namespace crunch::bench

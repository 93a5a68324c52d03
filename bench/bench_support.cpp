// bench_support - what every table of the benchmark shares: timed child processes, files, verdicts.
// SPDX-License-Identifier: Zlib
//
// A forked child counts the pages it shares with this process until it execs, so the tables
// write their inputs to disk and drop them from memory before the timed runs.
#include "bench_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace crunch::bench {

namespace {

// Starts true and is only ever and-ed with new outcomes, so one failed limit keeps it false for
// the rest of the process.
bool allHold = true;

Timing runOnce(const std::vector<std::string>& argv, const std::filesystem::path& folder, const std::string& outputPath)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The folder changes only in the child, and before open, so a relative outputPath, or a
        // program path with a slash in it, is resolved against folder.
        if (chdir(folder.c_str()) != 0) {
            // _exit does not flush the stdio buffers copied from the parent; a plain exit could
            // print pending table text a second time.
            _exit(127);
        }
        const int out = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        // execvp finds the end of the arguments by this null pointer, and searches PATH for names
        // without a slash, such as gzip.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails, so a program that cannot be started shows as exit status
        // 127.
        _exit(127);
    }
    Timing timing;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return timing;
    }
    timing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB, so 20480 becomes 20 MiB.
    timing.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    timing.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return timing;
}

} // namespace

Timing run(const std::vector<std::string>& argv, const std::filesystem::path& folder, int repeats,
           const std::string& outputPath)
{
    Timing best;
    for (int i = 0; i < std::max(1, repeats); ++i) {
        const Timing t = runOnce(argv, folder, outputPath);
        // The first run has to set the time unconditionally: best.seconds starts at 0, and no
        // measured time would be below that.
        if (i == 0 || t.seconds < best.seconds) {
            best.seconds = t.seconds;
        }
        best.peakMiB = t.peakMiB;
        best.status = t.status;
    }
    return best;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uintmax_t sizeOf(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

double mebibytesPerSecond(std::uintmax_t bytes, double seconds)
{
    // For example, 4194304 bytes in 0.5 seconds give 8.
    return static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds;
}

void verdict(bool holds, const char* what)
{
    std::printf("  %-58s %s\n", what, holds ? "holds" : "DOES NOT HOLD");
    allHold = allHold && holds;
}

void countVerdict(bool holds) { allHold = allHold && holds; }

bool everyVerdictHolds() { return allHold; }

} // namespace crunch::bench

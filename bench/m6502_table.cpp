// m6502_table - the 6502 depacker's row: code bytes, zero page bytes, cycles per output byte
// SPDX-License-Identifier: Zlib
#include "m6502_table.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

#ifndef CRUNCH_BENCH_M6502_RUNNER

bool printM6502Table(const std::string &, const std::string &, const std::string &)
{
    std::printf("\n6502 depacker: not measured (this build has no cc65 tools)\n");
    return true;
}

#else

namespace {

constexpr std::size_t excerptBytes = 16384;
constexpr double maxCyclesPerByte = 40.0;
constexpr unsigned maxCodeBytes = 200;
constexpr unsigned maxZeroPageBytes = 8;

struct Pipe {
    void operator()(FILE *f) const { pclose(f); }
};

// Runs a shell command and returns what it printed; status is its exit status.
std::string capture(const std::string &command, int &status)
{
    std::unique_ptr<FILE, Pipe> pipe(popen(command.c_str(), "r"));
    std::string printed;
    if (!pipe) {
        status = -1;
        return printed;
    }
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        printed.append(buffer, got);
    status = pclose(pipe.release());
    return printed;
}

// A symbol's value from ld65's label file ("al 00013B .__CODE_SIZE__").
unsigned labelValue(const std::string &labels, const std::string &name)
{
    std::istringstream in(labels);
    std::string kind, hex, symbol;
    while (in >> kind >> hex >> symbol)
        if (symbol == "." + name)
            return static_cast<unsigned>(std::stoul(hex, nullptr, 16));
    return 0;
}

std::string quoted(const fs::path &path)
{
    std::string word = path.string();
    word.insert(word.begin(), '\'');
    word.push_back('\'');
    return word;
}

} // namespace

bool printM6502Table(const std::string &cruncher, const std::string &corpusDir, const std::string &workDir)
{
    const fs::path folder = fs::path(workDir) / "m6502";
    fs::create_directories(folder);
    std::ifstream labelFile(CRUNCH_BENCH_M6502_LABELS);
    const std::string labels((std::istreambuf_iterator<char>(labelFile)), std::istreambuf_iterator<char>());
    const unsigned codeBytes = labelValue(labels, "__CODE_SIZE__");
    const unsigned zeroPageBytes = labelValue(labels, "__ZEROPAGE_SIZE__");

    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(corpusDir))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    std::printf("\n6502 depacker (depackers/6502/depack.s) in sim65, first %zu bytes of each file\n", excerptBytes);
    std::printf("%-16s %8s %10s %8s %10s %8s\n", "file", ".pck", "cycles", "per byte", "--optimal", "per byte");
    unsigned long long totalCycles = 0, totalBytes = 0;
    double slowest = 0;
    std::string slowestName;
    bool allExact = true;
    for (const auto &name : names) {
        std::ifstream in(fs::path(corpusDir) / name, std::ios::binary);
        std::vector<char> bytes(excerptBytes);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        std::printf("%-16s", name.c_str());
        for (const bool optimal : {false, true}) {
            const fs::path plain = folder / (name + (optimal ? ".optimal" : ".default"));
            std::ofstream(plain, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            int status = 0;
            capture("'" + cruncher + "' " + (optimal ? "--optimal " : "") + quoted(plain) + " >/dev/null", status);
            const fs::path packed = plain.string() + ".pck", out = plain.string() + ".out";
            std::string command = "'";
            command += CRUNCH_BENCH_M6502_RUNNER;
            command += "' --stack ";
            command += CRUNCH_BENCH_M6502_STACK;
            command += " --self-modifying '";
            command += CRUNCH_BENCH_M6502_HARNESS;
            command += "' '";
            command += CRUNCH_BENCH_M6502_ROUTINE;
            command += "' " + quoted(packed) + " " + quoted(out) + " 2>&1";
            const std::string printed = capture(command, status);
            std::ifstream got(out, std::ios::binary);
            const std::vector<char> expanded((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
            unsigned long long cycles = 0;
            std::sscanf(printed.c_str(), "cycles %llu", &cycles);
            if (status != 0 || expanded != bytes || cycles == 0) {
                std::printf(" %8s %10s %8s", "-", "FAILED", "");
                allExact = false;
                continue;
            }
            const double perByte = bytes.empty() ? 0 : static_cast<double>(cycles) / static_cast<double>(bytes.size());
            if (!optimal)
                std::printf(" %8ju", static_cast<std::uintmax_t>(fs::file_size(packed)));
            std::printf(" %10llu %8.2f", cycles, perByte);
            totalCycles += cycles;
            totalBytes += bytes.size();
            if (perByte > slowest) {
                slowest = perByte;
                slowestName = name + (optimal ? " --optimal" : "");
            }
        }
        std::printf("\n");
    }
    const double overall = totalBytes ? static_cast<double>(totalCycles) / static_cast<double>(totalBytes) : 0;
    std::printf("\n%-10s %10s %15s %22s %14s\n", "routine", "code bytes", "zero page bytes", "cycles per output byte",
                "slowest stream");
    std::printf("%-10s %10u %15u %22.2f %14.2f %s\n", "depack.s", codeBytes, zeroPageBytes, overall, slowest,
                slowestName.c_str());
    const auto verdict = [](bool holds) { return holds ? "holds" : "DOES NOT HOLD"; };
    const bool speed = overall <= maxCyclesPerByte, size = codeBytes <= maxCodeBytes,
               zeroPage = zeroPageBytes <= maxZeroPageBytes;
    std::printf("\n  every stream expands exactly in sim65                     %s\n", verdict(allExact));
    std::printf("  6502 cycles per output byte <= %.0f                         %s\n", maxCyclesPerByte, verdict(speed));
    std::printf("  6502 code bytes <= %u                                     %s\n", maxCodeBytes, verdict(size));
    std::printf("  6502 zero page bytes <= %u                                  %s\n", maxZeroPageBytes, verdict(zeroPage));
    return allExact && speed && size && zeroPage;
}

#endif

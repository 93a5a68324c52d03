// m6502_table - the 6502 depackers' rows: code bytes, zero page bytes, cycles per output byte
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

// Compiled when CRUNCH_BENCH_M6502_RUNNER is not defined. The arguments go unused, and true makes
// m6502_bench exit with 0, so a build without the tools does not count as a missed limit.
bool printM6502Table(const std::string &, const std::string &, const std::string &)
{
    std::printf("\n6502 depackers: not measured (this build has no cc65 tools)\n");
    return true;
}

#else

#include "m6502_routines.h"

namespace {

constexpr std::size_t excerptBytes = 16384;
// Compared with total cycles over total bytes, not with each stream. The limit is inclusive:
// 655360 cycles for 16384 bytes is 40.00 and still holds.
constexpr double maxCyclesPerByte = 40.0;
constexpr unsigned maxCodeBytes = 200;
constexpr unsigned maxZeroPageBytes = 8;

// Lets unique_ptr close a popen stream, which needs pclose rather than fclose. It runs if reading
// is cut short by an exception; unique_ptr does not call it for a null pointer.
struct Pipe {
    void operator()(FILE *f) const { pclose(f); }
};

// Runs a shell command and returns what it printed; status is its exit status.
std::string capture(const std::string &command, int &status)
{
    std::unique_ptr<FILE, Pipe> pipe(popen(command.c_str(), "r"));
    std::string printed;
    if (!pipe) {
        // No process was started, so there is no status to collect; -1 keeps callers that test for
        // 0 from taking this as success.
        status = -1;
        return printed;
    }
    char buffer[4096];
    std::size_t got;
    // Reads to the end of the output before pclose waits for the command. Appending by count
    // rather than as a C string keeps zero bytes and never reads past what this round filled.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        printed.append(buffer, got);
    // release gives up ownership first, so the deleter does not close the same stream a second
    // time. pclose is called by hand here because its return value is the status.
    status = pclose(pipe.release());
    return printed;
}

// A symbol's value from ld65's label file ("al 00013B .__CODE_SIZE__").
unsigned labelValue(const std::string &path, const std::string &name)
{
    std::ifstream in(path);
    std::string kind, hex, symbol;
    // Each line is three words split at white space. The caller passes the name without the
    // leading dot: "__CODE_SIZE__" matches ".__CODE_SIZE__", and hex 00013B comes back as 315.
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

// One crunched excerpt: the path of the .pck file that the routines expand, and a copy of the
// plain bytes that their output must equal.
struct Stream {
    std::string name; // "alice29.txt --optimal"
    fs::path packed;
    std::vector<char> original;
};

// Crunches the first excerptBytes of every corpus file in both modes; the streams in file order,
// each file's default stream first.
std::vector<Stream> crunchExcerpts(const std::string &cruncher, const std::string &corpusDir,
                                   const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(corpusDir))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to keep the rows in the same order
    // from run to run.
    std::sort(names.begin(), names.end());
    std::vector<Stream> streams;
    for (const auto &name : names) {
        std::ifstream in(fs::path(corpusDir) / name, std::ios::binary);
        std::vector<char> bytes(excerptBytes);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Cuts the buffer to what was read: a 5000-byte file leaves 5000 bytes, a longer one the
        // full 16384, an empty one none. Without this, short files would be padded with zeros.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        for (const bool optimal : {false, true}) {
            // Each mode gets a plain file of its own, so the second crunch does not overwrite the
            // .pck of the first.
            const fs::path plain = folder / (name + (optimal ? ".optimal" : ".default"));
            // The temporary stream closes at the end of this statement, which puts the bytes on
            // disk before the cruncher opens the file.
            std::ofstream(plain, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            int status = 0;
            capture("'" + cruncher + "' " + (optimal ? "--optimal " : "") + quoted(plain) + " >/dev/null",
                    status);
            streams.push_back({name + (optimal ? " --optimal" : ""), plain.string() + ".pck", bytes});
        }
    }
    return streams;
}

// The cycles routine (linked at its first origin) spends on stream in sim65, or 0 when the runner
// fails or the output differs.
unsigned long long cyclesFor(const crunch::m6502::Routine &routine, const Stream &stream,
                             const fs::path &folder)
{
    const fs::path out = folder / "out";
    std::string command = "'";
    command += CRUNCH_BENCH_M6502_RUNNER;
    // The first build is the one run here, and printM6502Table reads the sizes from the same
    // build's labels, so speed and size describe the same code.
    command += "' --stack " + std::to_string(routine.stackBytes) + " '" + crunch::m6502::harnessBinary +
               "' '" + routine.builds.front().binary + "' " + quoted(stream.packed) + " " + quoted(out) +
               " 2>&1";
    int status = 0;
    const std::string printed = capture(command, status);
    std::ifstream got(out, std::ios::binary);
    const std::vector<char> expanded((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
    // The next call writes to the same path. Removing the file now means a run that writes nothing
    // cannot be compared against this run's output.
    fs::remove(out);
    unsigned long long cycles = 0;
    // The printed text has to begin with "cycles" and a number. Since stderr is captured too, an
    // error message in front leaves cycles at 0, which the caller reads as a failure.
    std::sscanf(printed.c_str(), "cycles %llu", &cycles);
    return status == 0 && expanded == stream.original ? cycles : 0;
}

// Sums for one routine over all streams. cycles and bytes grow only for streams that expanded
// exactly; exact starts true and one failure turns it false for good. The two sizes are filled in
// after the streams are done.
struct RoutineRow {
    unsigned codeBytes = 0, zeroPageBytes = 0;
    unsigned long long cycles = 0, bytes = 0;
    double slowest = 0;
    std::string slowestName;
    bool exact = true;
};

const char *verdict(bool holds)
{
    return holds ? "holds" : "DOES NOT HOLD";
}

} // namespace

// Works in three passes: crunch all excerpts, run each stream through each routine while filling
// rows, then judge the rows against the limits. rows and routines share their index, and the
// columns follow that same order.
bool printM6502Table(const std::string &cruncher, const std::string &corpusDir, const std::string &workDir)
{
    const fs::path folder = fs::path(workDir) / "m6502";
    fs::create_directories(folder);
    const auto &routines = crunch::m6502::routines();
    const std::vector<Stream> streams = crunchExcerpts(cruncher, corpusDir, folder);

    std::printf(
        "\n6502 depackers (depackers/6502) in sim65, cycles per output byte, first %zu bytes of each file\n",
        excerptBytes);
    std::printf("%-26s %8s", "stream", ".pck");
    for (const auto &routine : routines)
        std::printf(" %13s", routine.name);
    std::printf("\n");
    std::vector<RoutineRow> rows(routines.size());
    for (const Stream &stream : streams) {
        std::printf("%-26s %8ju", stream.name.c_str(),
                    static_cast<std::uintmax_t>(fs::file_size(stream.packed)));
        for (std::size_t r = 0; r < routines.size(); ++r) {
            const auto cycles = cyclesFor(routines[r], stream, folder);
            RoutineRow &row = rows[r];
            if (cycles == 0) {
                std::printf(" %13s", "FAILED");
                // A failed stream adds neither cycles nor bytes, so the average covers successful
                // runs, while exact still makes the routine miss its verdict.
                row.exact = false;
                continue;
            }
            // An empty file has no bytes to divide by and shows 0.00; its cycles still go into the
            // routine's total.
            const double perByte = stream.original.empty() ? 0
                                                           : static_cast<double>(cycles) /
                                                                 static_cast<double>(stream.original.size());
            std::printf(" %13.2f", perByte);
            row.cycles += cycles;
            row.bytes += stream.original.size();
            if (perByte > row.slowest) {
                row.slowest = perByte;
                row.slowestName = stream.name;
            }
        }
        std::printf("\n");
    }

    std::printf("\n%-14s %10s %15s %22s  %s\n", "routine", "code bytes", "zero page bytes",
                "cycles per output byte", "slowest stream");
    bool holds = true;
    for (std::size_t r = 0; r < routines.size(); ++r) {
        RoutineRow &row = rows[r];
        row.codeBytes = labelValue(routines[r].builds.front().labels, "__CODE_SIZE__");
        row.zeroPageBytes = labelValue(routines[r].builds.front().labels, "__ZEROPAGE_SIZE__");
        // Divides the sums instead of averaging the rows, so longer streams weigh more: 400 cycles
        // for 10 bytes and 900 for 30 give 1300 / 40 = 32.5, not the 35 between 40 and 30.
        const double overall =
            row.bytes ? static_cast<double>(row.cycles) / static_cast<double>(row.bytes) : 0;
        std::printf("%-14s %10u %15u %22.2f  %.2f (%s)\n", routines[r].name, row.codeBytes, row.zeroPageBytes,
                    overall, row.slowest, row.slowestName.c_str());
        const bool speed = overall <= maxCyclesPerByte, size = row.codeBytes <= maxCodeBytes,
                   zeroPage = row.zeroPageBytes <= maxZeroPageBytes;
        std::printf("  %-12s every stream expands exactly in sim65            %s\n", routines[r].name,
                    verdict(row.exact));
        std::printf("  %-12s cycles per output byte <= %.0f                     %s\n", routines[r].name,
                    maxCyclesPerByte, verdict(speed));
        std::printf("  %-12s code bytes <= %u                                 %s\n", routines[r].name,
                    maxCodeBytes, verdict(size));
        std::printf("  %-12s zero page bytes <= %u                              %s\n", routines[r].name,
                    maxZeroPageBytes, verdict(zeroPage));
        // Gathers the result without leaving the loop, so the remaining routines still get their
        // rows after one misses a limit.
        holds = holds && row.exact && speed && size && zeroPage;
    }
    return holds;
}

#endif

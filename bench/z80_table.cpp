// z80_table - the Z80 depackers' table: code bytes, stack, T-states per output byte, literal-heavy rows
// SPDX-License-Identifier: Zlib
#include "z80_table.h"

#include <cstdio>

#ifndef CRUNCH_BENCH_Z80

// Compiled when CRUNCH_BENCH_Z80 is not defined. Returning true makes z80_bench exit with 0, so a
// machine without the tools does not report a missed limit.
bool printZ80Table()
{
    std::printf("\nZ80 depackers: not measured; this build has no Z80 tools (z80asm, pasmo, libz80ex) "
                "or no tests\n");
    return true;
}

#else

#include "target_cases.h"
#include "z80_depack_run.h"
#include "z80_routine.h"

#include <map>
#include <string>
#include <vector>

namespace {

using crunch::targets::CaseKind;
using crunch::targets::TargetCase;
using crunch::targets::Z80Routine;

// The limits each routine is held to: code bytes and T-states per output byte over the set.
struct Limits {
    int codeBytes;
    double tStatesPerByte;
};
// Keyed by routine name. A routine with no entry is still measured and must decode exactly, but
// has no size or speed limit. Both limits are inclusive.
const std::map<std::string, Limits> limits = {{"small", {72, 75.0}}, {"fast", {200, 52.0}}};

// The slowest file and the literal-heavy rows are taken among files of at least this many output
// bytes: on a file of a few bytes the fixed cost of the call and the end marker is all there is.
constexpr std::size_t slowestFileMinimum = 1024;

// Adds up T-states and bytes and divides once at the end, so long outputs weigh more: 5000
// T-states for 100 bytes and 900 for 10 give 5900 / 110 = 53.6, not the 70 between 50 and 90.
struct Tally {
    std::uint64_t tStates = 0;
    std::uint64_t bytes = 0;
    void add(std::uint64_t t, std::size_t b)
    {
        tStates += t;
        bytes += b;
    }
    [[nodiscard]] double perByte() const
    {
        // The zero check covers a tally with no cases, or with nothing but empty outputs.
        return bytes == 0 ? 0.0 : static_cast<double>(tStates) / static_cast<double>(bytes);
    }
};

// What measure learns about one routine. all covers the whole set and is what the speed limit is
// checked against; files covers the corpus files alone and is just printed.
struct RoutineFigures {
    Tally all;
    Tally files;
    std::string slowestName;
    double slowest = 0;
    int stackBytes = 0;
    std::vector<double> perCase; // T-states per output byte, in the set's order
    int failures = 0;
};

// Runs the routine's first build on the cases in order. It adds one perCase entry per case, failed
// or not, because printZ80Table later looks the figures up by the case's index in the set.
RoutineFigures measure(const Z80Routine& routine, const std::vector<TargetCase>& cases)
{
    RoutineFigures figures;
    std::uint32_t seed = 1;
    for (const TargetCase& c : cases) {
        const auto placement = crunch::targets::testPlacement(c.stream.size(), c.output.size(), false);
        // A case with no placement is not run; a default result takes its place, so the loop still
        // records an entry for it. Seeds start again at 1 for each routine, and a case that is not
        // run uses none.
        const auto result = placement ? crunch::targets::runDepacker(routine, routine.builds.front(),
                                                                     c.stream, c.output, *placement, seed++)
                                      : crunch::targets::DepackResult{};
        if (!result.passed) {
            std::printf("  %s on %s: %s\n", routine.name.c_str(), c.name.c_str(),
                        placement ? result.failure.c_str() : "does not fit");
            ++figures.failures;
        }
        // Keeps the deepest use seen, since a caller has to leave room for the worst case and not
        // for the average.
        figures.stackBytes = std::max(figures.stackBytes, result.stackBytesUsed);
        figures.all.add(result.tStates, c.output.size());
        const double perByte = c.output.empty() ? 0.0 : static_cast<double>(result.tStates) / c.output.size();
        figures.perCase.push_back(perByte);
        if (c.kind == CaseKind::File) {
            figures.files.add(result.tStates, c.output.size());
            // A 20-byte file counts in the files tally but cannot become the slowest. With equal
            // rates the earlier file keeps its place.
            if (c.output.size() >= slowestFileMinimum && perByte > figures.slowest) {
                figures.slowest = perByte;
                figures.slowestName = c.name;
            }
        }
    }
    return figures;
}

const char* holds(bool condition)
{
    return condition ? "holds" : "DOES NOT HOLD";
}

} // namespace

// Loads the routines, measures each over the whole set, then prints the literal-heavy rows and the
// limits from the stored figures without running anything again. figures and routines share their
// index.
bool printZ80Table()
{
    std::vector<std::string> problems;
    const std::vector<Z80Routine> routines = crunch::targets::loadBuiltRoutines(problems);
    for (const std::string& problem : problems) {
        std::printf("Z80 routine left out: %s\n", problem.c_str());
    }
    const auto& set = crunch::targets::allTargetCases();
    std::size_t files = 0;
    for (const TargetCase& c : set.cases) {
        files += c.kind == CaseKind::File ? 1 : 0;
    }
    // The last count is what remains after the files and the one empty stream: 50 cases with 30
    // files leave 19 edge cases. The set therefore has to hold that one stream besides the files.
    std::printf("\nZ80 depackers on the target test set: %zu streams (%zu files cut to 16 KiB in both modes, "
                "the empty "
                "stream, %zu edge cases)\n",
                set.cases.size(), files, set.cases.size() - files - 1);
    for (const std::string& skipped : set.skipped) {
        std::printf("  left out: %s\n", skipped.c_str());
    }
    std::printf(
        "T-states per output byte: total T-states over total output bytes, from the call's first instruction "
        "to its RET\n\n");
    std::printf("%-8s %6s %6s %10s %10s  %s\n", "routine", "bytes", "stack", "all cases", "files",
                "slowest file");
    // A routine that could not be loaded has no row to fail in, so any loading problem already
    // makes the result false. Skipped files are listed but do not change it.
    bool allHold = problems.empty();
    std::vector<RoutineFigures> figures;
    for (const Z80Routine& routine : routines) {
        // measure prints its failure lines as it goes, so they appear above the routine's own row.
        figures.push_back(measure(routine, set.cases));
        const RoutineFigures& f = figures.back();
        std::printf("%-8s %6zu %6d %10.2f %10.2f  %s (%.2f)\n", routine.name.c_str(),
                    routine.builds.front().code.size(), f.stackBytes, f.all.perByte(), f.files.perByte(),
                    f.slowestName.c_str(), f.slowest);
        allHold = allHold && f.failures == 0;
    }

    std::printf("\nliteral-heavy files (half or more of the output from literals; 1 KiB or more)\n");
    std::printf("%-40s %7s %6s", "file", "bytes", "ratio");
    for (const Z80Routine& routine : routines) {
        std::printf(" %8s", routine.name.c_str());
    }
    std::printf("\n");
    for (std::size_t i = 0; i < set.cases.size(); ++i) {
        const TargetCase& c = set.cases[i];
        if (c.kind != CaseKind::File || !c.literalHeavy || c.output.size() < slowestFileMinimum) {
            continue;
        }
        // The ratio is packed size over output size: 9000 bytes for 10000 prints as 0.900, and
        // lower means better packed.
        std::printf("%-40s %7zu %6.3f", c.name.c_str(), c.output.size(),
                    static_cast<double>(c.stream.size()) / static_cast<double>(c.output.size()));
        for (const RoutineFigures& f : figures) {
            std::printf(" %8.2f", f.perCase[i]);
        }
        std::printf("\n");
    }

    std::printf("\n");
    for (std::size_t r = 0; r < routines.size(); ++r) {
        const Z80Routine& routine = routines[r];
        const RoutineFigures& f = figures[r];
        const auto limit = limits.find(routine.name);
        // Printed before the limit check below, so a routine without limits still gets this
        // verdict. Its failures have already gone into allHold in the measuring loop.
        std::printf("  %-6s every stream decoded exactly%34s\n", routine.name.c_str(),
                    holds(f.failures == 0));
        if (limit == limits.end()) {
            continue;
        }
        const bool sizeHolds =
            static_cast<int>(routine.builds.front().code.size()) <= limit->second.codeBytes;
        // Uses the total over all cases, including the empty stream and the edge cases, so their
        // fixed costs count against the limit too.
        const bool speedHolds = f.all.perByte() <= limit->second.tStatesPerByte;
        std::printf("  %-6s code bytes <= %-3d%44s\n", routine.name.c_str(), limit->second.codeBytes,
                    holds(sizeHolds));
        std::printf("  %-6s T-states per byte over the set <= %-5.1f%24s\n", routine.name.c_str(),
                    limit->second.tStatesPerByte, holds(speedHolds));
        allHold = allHold && sizeHolds && speedHolds;
    }
    return allHold;
}

#endif

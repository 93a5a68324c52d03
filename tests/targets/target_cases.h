// target_cases - the streams every target depacker is proven on, each with the bytes it decodes to.
// SPDX-License-Identifier: Zlib
//
// One set serves every target (the Z80 and 6502 runners, their benchmarks):
//   - file cases: every input file the tests hold (the golden inputs, the fuzz round-trip inputs,
//     the shared corpus when it is there), cut to its first 16 KiB, crunched through the crunch
//     library in the default mode and in the optimal mode;
//   - the empty stream;
//   - edge cases written by hand, bit by bit (see edge_streams.h), that reach each corner of the
//     format, including forms the cruncher never writes.
// Building the file cases crunches about 60 inputs; callers that need the set more than once
// keep it (allTargetCases() does).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace crunch::targets {

using Bytes = std::vector<std::uint8_t>;

enum class CaseKind {
    File,  // a real input, crunched
    Empty, // the stream of the empty input
    Edge,  // written by hand
};

struct TargetCase {
    std::string name; // e.g. "corpus/alice29.txt default", "edge/distance-2048"
    Bytes stream;
    Bytes output; // what stream decodes to
    CaseKind kind = CaseKind::File;
    bool literalHeavy = false; // at least half of the output bytes come from literals
};

struct TargetCaseSources {
    // Every regular file in each folder is an input, except .pck files; folder name and file
    // name make the case name.
    std::vector<std::filesystem::path> inputDirs;
    std::filesystem::path corpusDir; // the shared corpus; skipped, and named, when missing
    std::size_t excerptBytes = 16 * 1024;
};

struct TargetCaseSet {
    std::vector<TargetCase> cases;
    std::vector<std::string> skipped; // one line per source left out, naming its path
};

// The repository's own inputs and the shared corpus, as this build found them.
[[nodiscard]] TargetCaseSources repositorySources();

// The file cases of sources: each input in the default mode, then in the optimal mode.
[[nodiscard]] TargetCaseSet fileCases(const TargetCaseSources& sources);

// The stream of the empty input.
[[nodiscard]] TargetCase emptyCase();

// Whole set for repositorySources(), built on first use and kept.
[[nodiscard]] const TargetCaseSet& allTargetCases();

// True when literal tokens make up at least half of outputBytes (streams that cannot be parsed
// count as not literal-heavy).
[[nodiscard]] bool isLiteralHeavy(const Bytes& stream, std::size_t outputBytes);

} // namespace crunch::targets

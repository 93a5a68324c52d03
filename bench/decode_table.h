// decode_table - the uncruncher against gzip -d, lz4 -d and zstd -d on large inputs.
// SPDX-License-Identifier: Zlib
#pragma once

#include <filesystem>
#include <string>

namespace crunch::bench {

struct DecodeTableSetup {
    std::string cruncher;          // the programs, as absolute paths
    std::string uncruncher;
    std::filesystem::path corpus;  // the corpus folder
    std::filesystem::path folder;  // a scratch folder of the table's own
    int repeats = 3;               // rounds; every figure is the best of them
};

// Four inputs of at least 16 MiB (the corpus files one after another until 16 MiB is reached,
// text-like data, incompressible data, long runs), each crunched and packed by gzip, lz4 and
// zstd at their default levels, then expanded by each tool as a whole process, the tools taking
// turns in every round; plus the library's decode() alone, in process, in MB/s. Prints the table
// and its verdicts (lz4 and zstd are reported as unavailable when they are not installed) and
// returns whether every limit holds.
bool printDecodeTable(const DecodeTableSetup& setup);

} // namespace crunch::bench

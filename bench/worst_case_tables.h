// worst_case_tables - the cruncher on long periodic inputs and on inputs of growing size.
// SPDX-License-Identifier: Zlib
#pragma once

#include <filesystem>
#include <string>

namespace crunch::bench {

struct WorstCaseSetup {
    std::string cruncher;          // the program, as an absolute path
    std::filesystem::path folder;  // a scratch folder of the tables' own
    int repeats = 3;               // best of this many runs per figure
    double aliceGzipRate = 0;      // gzip -9 on alice29.txt in MiB/s, measured in the same run
};

// Random patterns of periods from 60 to 2046 repeated, plain and with a byte changed every few
// tens of thousands of bytes, crunched in both modes; every one must crunch at half of gzip -9's
// rate on alice29.txt or faster.
void periodicFamilyTable(const WorstCaseSetup& setup);

// All-zero and text-like inputs of 16, 128 and 512 MiB in both modes: the rate must hold as the
// input grows (the two larger sizes are run once each), within a memory limit per input byte.
void scalingTable(const WorstCaseSetup& setup);

} // namespace crunch::bench

// m6502_table - the 6502 depackers' rows: code bytes, zero page bytes, cycles per output byte
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

// Crunches the first 16 KiB of every file in corpusDir with cruncher (default mode and
// --optimal) in workDir, expands each stream with every 6502 routine of depackers/6502 in sim65
// (m6502_runner, which checks the output's memory, pointers and cycle bound), and prints per
// stream the cycles per output byte, then per routine its code and zero page bytes, total cycles
// over total output bytes and its slowest stream, each with whether it meets its limit. Returns
// whether every limit holds for every routine; without the cc65 tools it prints why there is no
// table and returns true.
bool printM6502Table(const std::string &cruncher, const std::string &corpusDir, const std::string &workDir);

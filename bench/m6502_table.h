// m6502_table - the 6502 depacker's row: code bytes, zero page bytes, cycles per output byte
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

// Crunches the first 16 KiB of every file in corpusDir with cruncher (default mode and
// --optimal) in workDir, expands each stream with the 6502 routine in sim65 (m6502_runner, which
// checks the output's memory, pointers and cycle bound), and prints the routine's code and zero
// page bytes, total cycles over total output bytes and the slowest stream, each with whether it
// meets its limit. Returns whether every limit holds; without the cc65 tools it prints why there
// is no row and returns true.
bool printM6502Table(const std::string &cruncher, const std::string &corpusDir, const std::string &workDir);

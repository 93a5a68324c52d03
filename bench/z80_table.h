// z80_table - the Z80 depackers' table: code bytes, stack, T-states per output byte, literal-heavy rows
// SPDX-License-Identifier: Zlib
#pragma once

// Runs every Z80 routine the build assembled (depackers/z80/depack_*.asm) in the simulator on
// every stream of the shared target test set (tests/targets: the test files cut to 16 KiB and
// crunched in both modes, the empty stream, the edge cases), each run checked as in the tests,
// and prints per routine its code and stack bytes, total T-states over total output bytes (over
// the whole set and over the file cases alone), the slowest file, and a row per literal-heavy
// file beside its ratio, each figure with whether it meets the routine's limit. Returns whether
// every run passed and every limit holds; in a build without the Z80 tools it says so and
// returns true.
bool printZ80Table();

// kernel_table - every counter kernel this machine runs, timed side by side on the same inputs.
// SPDX-License-Identifier: Zlib
#pragma once

namespace crunch::bench {

// Runs the match finder in this process with each kernel: the counters alone at every position,
// and the adaptive finder the programs use. Best of repeats runs per figure. Every kernel must
// give the same matches.
void kernelTable(int repeats);

} // namespace crunch::bench

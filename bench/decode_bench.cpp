// decode_bench - prints the decode table alone (crunch_bench prints it among its own tables)
// SPDX-License-Identifier: Zlib
//
// Usage: decode_bench [--repeat N] [CORPUS_DIR]
#include "decode_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Returns 0 when every limit holds, 1 when one does not, and 2 when the corpus folder or the
// temporary folder is unavailable.
int main(int argc, char** argv)
{
    int repeats = 5;
    std::string corpus = CRUNCH_BENCH_CORPUS;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            // The extra ++i consumes the value; atoi turns text that is not a number into 0, which
            // then becomes 1 round.
            repeats = std::max(1, std::atoi(argv[++i]));
        } else {
            corpus = arg;
        }
    }
    std::error_code missing;
    if (corpus.empty() || !std::filesystem::is_directory(corpus, missing)) {
        std::fprintf(stderr, "no corpus folder '%s': configure with -DCRUNCH_CORPUS_DIR=FOLDER or pass one\n",
                     corpus.c_str());
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "decode_bench_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name from
    // here on.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 2;
    }
    const crunch::bench::DecodeTableSetup setup{CRUNCH_BENCH_CRUNCHER, CRUNCH_BENCH_UNCRUNCHER, corpus, pattern,
                                                repeats};
    const bool holds = crunch::bench::printDecodeTable(setup);
    std::error_code ignored;
    // printDecodeTable removes its scratch folder when it finishes, so this normally finds
    // nothing, which is not an error.
    std::filesystem::remove_all(pattern, ignored);
    std::printf("\n%s\n", holds ? "all limits hold" : "SOME LIMITS DO NOT HOLD");
    return holds ? 0 : 1;
}

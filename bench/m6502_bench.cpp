// m6502_bench - prints the 6502 depackers' table alone (crunch_bench prints it after its own)
// SPDX-License-Identifier: Zlib
//
// Usage: m6502_bench [CORPUS_DIR]
#include "m6502_table.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    const std::string corpus = argc > 1 ? argv[1] : CRUNCH_BENCH_CORPUS;
    if (corpus.empty() || !std::filesystem::is_directory(corpus)) {
        std::fprintf(stderr, "no corpus folder '%s': configure with -DCRUNCH_CORPUS_DIR=FOLDER or pass one\n",
                     corpus.c_str());
        return 2;
    }
    const auto work = std::filesystem::temp_directory_path() / "m6502_bench";
    std::filesystem::create_directories(work);
    const bool holds = printM6502Table(CRUNCH_BENCH_CRUNCHER, corpus, work.string());
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return holds ? 0 : 1;
}

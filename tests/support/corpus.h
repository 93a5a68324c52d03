// corpus - where the real-file corpus is, and the skip that names the folder when it is not there.
// SPDX-License-Identifier: Zlib
//
// The folder is the build's CRUNCH_CORPUS_DIR (by default ../shared/corpus beside the source tree,
// when that exists). A clone on its own has no corpus: every test that needs one is then reported
// as skipped with the folder it looked for, never failed and never passed without checking.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace crunch::testing {

// The corpus folder as configured; empty when none was found at configure time.
[[nodiscard]] std::filesystem::path corpusDirectory();

// Why there is no corpus, naming the folder looked for; empty when it has files.
[[nodiscard]] std::string corpusMissing();

// The names of the regular files in the corpus, sorted; empty without a corpus.
[[nodiscard]] std::vector<std::string> corpusNames();

// The corpus files as parameters of a parameterized test. Without a corpus, one empty name, so
// that the test still appears and reports itself as skipped (see CRUNCH_SKIP_WITHOUT_CORPUS).
[[nodiscard]] std::vector<std::string> corpusParameters();

// A parameter name for gtest: the file name with every character outside [A-Za-z0-9] as '_', or
// "no_corpus" for the placeholder.
[[nodiscard]] std::string corpusParameterName(const std::string& fileName);

// The bytes of one corpus file.
[[nodiscard]] std::vector<std::uint8_t> readCorpusFile(const std::string& name);

} // namespace crunch::testing

// Ends the current test as skipped, naming the folder, when there is no corpus.
#define CRUNCH_SKIP_WITHOUT_CORPUS()                                                                  \
    do {                                                                                              \
        if (const std::string crunchCorpusMissing = ::crunch::testing::corpusMissing();               \
            !crunchCorpusMissing.empty()) {                                                           \
            GTEST_SKIP() << crunchCorpusMissing;                                                      \
        }                                                                                             \
    } while (false)

// corpus - where the real-file corpus is, and the skip that names the folder when it is not there.
// SPDX-License-Identifier: Zlib
#include "corpus.h"

#include "file_reader.h"

#include <algorithm>
#include <cctype>

namespace crunch::testing {

// Finds the files directly inside the folder the build configures, reads them and turns their
// names into test parameters. Nothing is cached: corpusMissing and corpusParameters each scan the
// folder again through corpusNames. A missing corpus shows up as an empty list, a single empty
// parameter or a non-empty reason.
std::filesystem::path corpusDirectory() { return CRUNCH_CORPUS_DIR; }

std::string corpusMissing()
{
    const std::filesystem::path folder = corpusDirectory();
    // Tested first because corpusNames is empty in this case too, and the message below would then
    // name no folder.
    if (folder.empty()) {
        return std::string("no corpus: CRUNCH_CORPUS_DIR is empty (by default it is ") + CRUNCH_CORPUS_DEFAULT_DIR +
               " when that folder exists)";
    }
    if (corpusNames().empty()) {
        return "no corpus: no files in " + folder.string() + " (CRUNCH_CORPUS_DIR)";
    }
    return "";
}

std::vector<std::string> corpusNames()
{
    std::vector<std::string> names;
    const std::filesystem::path folder = corpusDirectory();
    if (folder.empty()) {
        return names;
    }
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an end iterator, so the list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps the parameter order stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> corpusParameters()
{
    std::vector<std::string> names = corpusNames();
    if (names.empty()) {
        names.emplace_back();
    }
    return names;
}

std::string corpusParameterName(const std::string& fileName)
{
    if (fileName.empty()) {
        return "no_corpus";
    }
    std::string name = fileName;
    // "a-b.txt" becomes "a_b_txt". The cast matters because isalnum is undefined for negative char
    // values.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
}

std::vector<std::uint8_t> readCorpusFile(const std::string& name)
{
    const std::string bytes = readFileBytes(corpusDirectory() / name);
    return {bytes.begin(), bytes.end()};
}

} // namespace crunch::testing

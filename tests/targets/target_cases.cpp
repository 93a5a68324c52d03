// target_cases - the streams every target depacker is proven on, each with the bytes it decodes to.
// SPDX-License-Identifier: Zlib
#include "target_cases.h"

#include "corpus.h"
#include "edge_streams.h"
#include "stream_builder.h"

#include <crunch/crunch.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace crunch::targets {

namespace {

// The name is the last word of each file case's name, after a space, so it must not contain a
// space itself. The tests look cases up by these words, as in "corpus/alice29.txt optimal".
struct ModeName {
    crunch::Mode mode;
    const char* name;
};
constexpr ModeName crunchModes[] = {{crunch::Mode::Lookahead, "default"}, {crunch::Mode::Optimal, "optimal"}};

Bytes readExcerpt(const std::filesystem::path& path, std::size_t limit)
{
    // A file shorter than limit makes read fail, but gcount still gives the bytes that arrived: a
    // 300-byte file with a limit of 16384 is trimmed to 300. A file that cannot be opened gives an
    // empty result rather than an error.
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The stream the cruncher writes for input in mode, from the library it is built on.
Bytes crunched(const Bytes& input, crunch::Mode mode)
{
    crunch::Bytes stream;
    if (crunch::crunch(input, stream, mode).status != crunch::Status::Ok) {
        // A failed crunch gives an empty stream; fileCases keeps that case and adds no line to
        // skipped.
        return {};
    }
    return {stream.begin(), stream.end()};
}

// The inputs of one folder, sorted by name, each named "folder/file".
std::vector<std::pair<std::string, std::filesystem::path>> inputsIn(const std::filesystem::path& dir)
{
    std::vector<std::pair<std::string, std::filesystem::path>> inputs;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of throwing, and fileCases then reports it as having no inputs.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file() && entry.path().extension() != ".pck") {
            inputs.emplace_back(dir.filename().string() + "/" + entry.path().filename().string(),
                                entry.path());
        }
    }
    // Directory order is unspecified. Sorting keeps the case order steady, and with it the seed
    // that each case gets in the depacker tests.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

TargetCaseSources repositorySources()
{
    TargetCaseSources sources;
    sources.inputDirs = {std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "golden",
                         std::filesystem::path(CRUNCH_FUZZ_CORPUS_DIR) / "round_trip"};
    sources.corpusDir = crunch::testing::corpusDirectory();
    return sources;
}

bool isLiteralHeavy(const Bytes& stream, std::size_t outputBytes)
{
    const auto tokens = crunch::testing::readTokens(stream);
    // Without the zero check an empty output would count as literal-heavy, since 0 * 2 >= 0 holds.
    if (!tokens || outputBytes == 0) {
        return false;
    }
    const auto literals =
        std::count_if(tokens->begin(), tokens->end(), [](const auto& t) { return !t.isMatch; });
    // Doubling the count avoids rounding the half down: 3 literals in 7 bytes give 6 >= 7, which
    // is false, while 7 / 2 = 3 would have let them pass.
    return static_cast<std::size_t>(literals) * 2 >= outputBytes;
}

TargetCaseSet fileCases(const TargetCaseSources& sources)
{
    TargetCaseSet set;
    std::vector<std::pair<std::string, std::filesystem::path>> inputs;
    for (const auto& dir : sources.inputDirs) {
        const auto found = inputsIn(dir);
        if (found.empty()) {
            set.skipped.push_back("no inputs in " + dir.string());
        }
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (!sources.corpusDir.empty() && std::filesystem::is_directory(sources.corpusDir)) {
        for (auto [name, path] : inputsIn(sources.corpusDir)) {
            // The fixed prefix replaces the folder's own name, so case names stay the same
            // wherever the corpus is kept.
            inputs.emplace_back("corpus/" + path.filename().string(), path);
        }
    } else if (sources.corpusDir.empty()) {
        set.skipped.push_back("corpus files: " + crunch::testing::corpusMissing());
    } else {
        set.skipped.push_back("corpus files: " + sources.corpusDir.string() + " is not there");
    }
    for (const ModeName& mode : crunchModes) {
        for (const auto& [name, path] : inputs) {
            TargetCase c{
                name + " " + mode.name, {}, readExcerpt(path, sources.excerptBytes), CaseKind::File, false};
            // The stream has to be made before literalHeavy, which is worked out from its tokens;
            // the false above only holds the place.
            c.stream = crunched(c.output, mode.mode);
            c.literalHeavy = isLiteralHeavy(c.stream, c.output.size());
            set.cases.push_back(std::move(c));
        }
    }
    return set;
}

TargetCase emptyCase()
{
    crunch::testing::StreamBuilder builder;
    builder.endMarker();
    return {"empty-stream", builder.stream(), {}, CaseKind::Empty, false};
}

const TargetCaseSet& allTargetCases()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold
    // references and pointers into it.
    static const TargetCaseSet set = [] {
        TargetCaseSet all = fileCases(repositorySources());
        all.cases.push_back(emptyCase());
        for (TargetCase& edge : edgeCases()) {
            all.cases.push_back(std::move(edge));
        }
        return all;
    }();
    return set;
}

} // namespace crunch::targets

// optimal_cli_test - the --optimal argument: where it is an option, what it writes and reports.
// SPDX-License-Identifier: Zlib
#include "exhaustive_parse.h"
#include "generated_inputs.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

enum class Mode { Lookahead, Optimal };

struct Crunched {
    std::string path;  // as passed on the command line
    Mode mode;
};

struct CliCase {
    std::string name;
    std::vector<std::string> args;
    std::vector<Crunched> crunched;  // in order; the files that get a report and a .pck
    std::string tail;                // printed after the last report
    int exitStatus;
};

std::string asString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Every case starts from the same folder contents. "words" and "--optimal" are inputs on which
// the depth-limited search misses the optimum, so the two modes can be told apart.
const std::map<std::string, std::string>& inputs()
{
    static const std::map<std::string, std::string> files = {
        {"words", asString(randomWords(3000, 20, 11))},
        {"--optimal", asString(randomWords(2000, 40, 12))},
        {"period", asString(periodicBytes(130, 700, 13))},
        {"empty", ""},
    };
    return files;
}

std::string fileName(const std::string& path) { return path.starts_with("./") ? path.substr(2) : path; }

// The report the depth-limited search gives for a file, from a run on a copy in its own folder.
struct Reference {
    std::string report;  // everything after "Crunching NAME"
    std::string stream;
};

Reference lookaheadReference(const std::string& bytes)
{
    ScratchDir dir("optimal-cli-reference");
    dir.writeFile("ref", bytes);
    const ProcessResult r = runProgram(CRUNCHER_PATH, {"ref"}, dir.path());
    EXPECT_EQ(r.exitStatus, 0);
    return {r.output.substr(std::string("Crunching ref").size()), dir.readFile("ref.pck")};
}

std::int64_t optimalCostBits(const std::string& bytes)
{
    return exhaustiveCostBits({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string optimalReport(const std::string& bytes)
{
    const std::int64_t cost = optimalCostBits(bytes);
    return "...\n\nOriginal size:" + std::to_string(bytes.size()) + "\nCrunched size:" +
           std::to_string((58 + cost) / 8 + 1) + "\n";
}

std::vector<CliCase> cases()
{
    using enum Mode;
    return {
        {"several files", {"--optimal", "words", "period", "empty"},
         {{"words", Optimal}, {"period", Optimal}, {"empty", Optimal}}, "", 0},
        {"second --optimal is a file", {"--optimal", "--optimal"}, {{"--optimal", Optimal}}, "", 0},
        {"dot slash names the file", {"./--optimal"}, {{"./--optimal", Lookahead}}, "", 0},
        {"not first is a file", {"words", "--optimal"}, {{"words", Lookahead}, {"--optimal", Lookahead}}, "", 0},
        {"option alone", {"--optimal"}, {}, "Nothing to compress!!", 0},
        {"missing file stops the run", {"--optimal", "words", "missing", "period"}, {{"words", Optimal}},
         "Unable to open file\n", 1},
        {"only the exact spelling", {"--optimalx", "words"}, {}, "Unable to open file\n", 1},
    };
}

TEST(OptimalCli, ReportsStreamsAndExitStatus)
{
    for (const CliCase& c : cases()) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("optimal-cli");
        std::vector<std::string> expectedEntries;
        for (const auto& [name, bytes] : inputs()) {
            dir.writeFile(name, bytes);
            expectedEntries.push_back(name);
        }
        std::string expectedOutput;
        for (const Crunched& file : c.crunched) {
            const std::string& bytes = inputs().at(fileName(file.path));
            expectedOutput += "Crunching " + file.path +
                              (file.mode == Mode::Optimal ? optimalReport(bytes) : lookaheadReference(bytes).report);
            expectedEntries.push_back(fileName(file.path) + ".pck");
        }
        expectedOutput += c.tail;
        std::sort(expectedEntries.begin(), expectedEntries.end());

        const ProcessResult r = runProgram(CRUNCHER_PATH, c.args, dir.path());
        EXPECT_EQ(r.exitStatus, c.exitStatus);
        EXPECT_EQ(r.output, expectedOutput);
        EXPECT_EQ(dir.entries(), expectedEntries);

        for (const Crunched& file : c.crunched) {
            const std::string name = fileName(file.path);
            const std::string& bytes = inputs().at(name);
            const std::string stream = dir.readFile(name + ".pck");
            if (file.mode == Mode::Lookahead) {
                const Reference reference = lookaheadReference(bytes);
                EXPECT_EQ(stream, reference.stream);
                EXPECT_NE(reference.report, optimalReport(bytes));
                continue;
            }
            // The tokens and the 26-bit end marker fill whole bytes, flag bytes included.
            EXPECT_EQ(static_cast<std::int64_t>(stream.size()), (optimalCostBits(bytes) + 26 + 7) / 8);
            const ProcessResult expanded = runProgram(UNCRUNCHER_PATH, {name + ".pck", "expanded"}, dir.path());
            EXPECT_EQ(expanded.exitStatus, 0);
            EXPECT_EQ(dir.readFile("expanded"), bytes);
        }
    }
}

} // namespace
} // namespace crunch::testing

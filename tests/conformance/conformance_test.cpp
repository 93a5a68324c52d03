// conformance_test - every decoder of CRUNCH_DECODERS on the same valid and damaged streams.
// SPDX-License-Identifier: Zlib
//
// A decoder is a command line that decodes INPUT into OUTPUT; the suite runs it on every case in
// a scratch folder of its own. A valid stream must give exit status 0 and exactly the expected
// bytes in OUTPUT. A damaged stream must be refused: a normal exit with a status other than 0 and
// no OUTPUT left behind. What a decoder prints is its own affair and is not checked here.
//
// The valid streams: the worked examples of the format, the golden files (the exact streams the
// cruncher writes for tests/data/golden) and crafted streams at the edges of the format, some of
// which the cruncher never writes but every decoder must read. Their expected outputs come from
// the input files or, for the crafted ones, from a plain copy loop beside the test-only builder,
// never from a decoder.
#include "file_reader.h"
#include "generated_inputs.h"
#include "process_runner.h"
#include "stream_builder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crunch::testing {
namespace {

struct Decoder {
    const char* name;
    std::vector<std::string> command;  // prefix words, then the command's own words
    std::int64_t maxOutputBytes;       // 0: no limit; valid cases with larger outputs are left out
    bool validOnly;                    // the decoder does not check streams: no damaged cases
};

const Decoder decoders[] = {
#include "conformance_decoders.inc"
};

struct Case {
    std::string name;
    std::string stream;
    std::optional<std::string> output;  // nullopt: a damaged stream that must be refused
};

// A crafted valid stream and its output, built side by side token by token: the stream by the
// test-only builder, the output by copying one byte at a time as the format defines a match.
class Crafted {
public:
    Crafted& literals(const std::string& text)
    {
        builder.literals(text);
        output += text;
        return *this;
    }
    Crafted& match(std::uint32_t distance, std::uint32_t length)
    {
        builder.match(distance, length);
        copy(distance, length);
        return *this;
    }
    // A match in the long form whatever its distance, even distance 1 (offset 0).
    Crafted& longMatch(std::uint32_t distance, std::uint32_t length)
    {
        builder.bit(1).longOffset(distance - 1).gamma(length - 2);
        copy(distance, length);
        return *this;
    }
    [[nodiscard]] Case ending(const std::string& name, const std::string& tail = "")
    {
        builder.endMarker();
        const std::vector<std::uint8_t>& bytes = builder.stream();
        return {name, std::string(bytes.begin(), bytes.end()) + tail, output};
    }

private:
    void copy(std::uint32_t distance, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i) {
            output.push_back(output[output.size() - distance]);
        }
    }

    StreamBuilder builder;
    std::string output;
};

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }


std::vector<Case> craftedValid()
{
    std::vector<Case> cases;
    cases.push_back(Crafted().literals("ab").match(2, 7).ending("match longer than its distance"));
    cases.push_back(Crafted().literals("z").longMatch(1, 3).ending("long form offset 0 is distance 1"));
    cases.push_back(Crafted().literals(counting(300)).match(128, 5).match(129, 5).ending("distances 128 and 129"));
    cases.push_back(
        Crafted().literals(counting(2048)).match(2046, 4).match(2047, 4).match(2048, 4).ending("distances up to 2048"));
    // 135 literals: the long match's flag bit is the last of a flag byte, so its four offset bits
    // come from a flag byte that stands after its offset byte.
    cases.push_back(Crafted().literals(counting(135)).match(130, 9).ending("long offset bits from the next flag byte"));
    Crafted lengths;
    lengths.literals("ab");
    for (const std::uint32_t length : {2u, 3u, 4u, 5u, 6u, 9u, 10u, 17u, 18u, 255u, 256u, 257u, 1000u}) {
        lengths.match(2, length);
    }
    cases.push_back(lengths.ending("every width of gamma code up to ten bits"));
    cases.push_back(Crafted().literals("q").match(1, 65535).ending("repeat of the longest length"));
    cases.push_back(Crafted().literals(counting(40)).match(37, 65535).ending("match of the longest length"));
    cases.push_back(Crafted().literals("abc").ending("bytes after the end marker are ignored", "\x80\x05\xFF\xFF"));
    return cases;
}

// Every strict prefix of a valid stream, down to one byte: each ends before its end marker.
void addTruncations(std::vector<Case>& cases, const std::string& name, const std::string& stream)
{
    for (std::size_t length = 1; length < stream.size(); ++length) {
        cases.push_back({name + " cut to " + std::to_string(length) + " bytes", stream.substr(0, length), std::nullopt});
    }
}

std::vector<Case> damaged()
{
    std::vector<Case> cases = {
        {"empty input", "", std::nullopt},
        {"match reaches before the start", text(StreamBuilder().literal('a').match(2, 2).endMarker().stream()),
         std::nullopt},
        {"match as the first token", text(StreamBuilder().match(5, 3).endMarker().stream()), std::nullopt},
        {"long match reaches before the start",
         text(StreamBuilder().literals(std::string(128, 'x')).match(129, 2).endMarker().stream()), std::nullopt},
        {"repeat before any output", text(StreamBuilder().match(1, 2).endMarker().stream()), std::nullopt},
        {"zero bytes only", std::string(64, '\0'), std::nullopt},
        {"0xFF bytes only", std::string(64, '\xFF'), std::nullopt},
        {"match longer than any output",
         text(StreamBuilder().literals("abc").bit(1).byte(2).ones(31).bit(0).ones(31).endMarker().stream()),
         std::nullopt},
    };
    for (const WorkedStream& worked : workedStreams()) {
        addTruncations(cases, worked.name, worked.streamText());
    }
    addTruncations(cases, "long offsets",
                   text(StreamBuilder().literal('q').match(1, 200).match(150, 10).endMarker().stream()));
    return cases;
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const WorkedStream& worked : workedStreams()) {
        cases.push_back({"worked " + worked.name, worked.streamText(), worked.input});
    }
    const std::filesystem::path golden = std::filesystem::path(CRUNCH_TEST_DATA_DIR) / "golden";
    std::vector<std::string> goldenNames;
    for (const auto& entry : std::filesystem::directory_iterator(golden)) {
        const std::filesystem::path path = entry.path();
        if (path.extension() == ".pck") {
            goldenNames.push_back(path.stem().string());
        }
    }
    std::sort(goldenNames.begin(), goldenNames.end());
    for (const std::string& name : goldenNames) {
        cases.push_back({"golden " + name, readFileBytes(golden / (name + ".pck")), readFileBytes(golden / name)});
    }
    for (Case& c : craftedValid()) {
        cases.push_back(std::move(c));
    }
    for (Case& c : damaged()) {
        cases.push_back(std::move(c));
    }
    return cases;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = allCases();
    return all;
}

struct Run {
    std::size_t decoder;
    std::size_t testCase;
};

std::vector<Run> runs()
{
    std::vector<Run> all;
    for (std::size_t d = 0; d < std::size(decoders); ++d) {
        for (std::size_t c = 0; c < cases().size(); ++c) {
            const Case& testCase = cases()[c];
            const bool fits = !testCase.output || decoders[d].maxOutputBytes == 0 ||
                              static_cast<std::int64_t>(testCase.output->size()) <= decoders[d].maxOutputBytes;
            if (fits && (testCase.output || !decoders[d].validOnly)) {
                all.push_back({d, c});
            }
        }
    }
    return all;
}

std::string runName(const Run& run)
{
    std::string name = std::string(decoders[run.decoder].name) + "_";
    for (const char c : cases()[run.testCase].name) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

void PrintTo(const Run& run, std::ostream* out) { *out << runName(run); }

// Where two byte strings first differ, for a readable failure on long outputs.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    const auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    return std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()) +
           "; first difference at offset " + std::to_string(at - got.begin());
}

class Conformance : public ::testing::TestWithParam<Run> {};

TEST_P(Conformance, DecodesOrRefusesTheStream)
{
    const Decoder& decoder = decoders[GetParam().decoder];
    const Case& testCase = cases()[GetParam().testCase];
    ScratchDir dir("conformance-" + runName(GetParam()));
    dir.writeFile("in.pck", testCase.stream);
    std::vector<std::string> args(decoder.command.begin() + 1, decoder.command.end());
    args.insert(args.end(), {"in.pck", "out"});

    const ProcessResult result = runProgram(decoder.command.front(), args, dir.path());

    ASSERT_TRUE(result.started) << decoder.command.front() << " could not be run";
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0) << "the decoder was ended by a signal";
    EXPECT_EQ(dir.readFile("in.pck"), testCase.stream) << "the input was changed";
    if (testCase.output) {
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        ASSERT_TRUE(dir.exists("out")) << "no output file";
        const std::string got = dir.readFile("out");
        EXPECT_TRUE(got == *testCase.output) << firstDifference(got, *testCase.output);
    } else {
        EXPECT_GT(result.exitStatus, 0) << "a damaged stream was accepted";
        EXPECT_FALSE(dir.exists("out")) << "a damaged stream left an output file";
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, Conformance, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<Run>& info) { return runName(info.param); });

} // namespace
} // namespace crunch::testing

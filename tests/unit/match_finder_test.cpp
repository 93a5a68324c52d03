// match_finder_test - every way of finding the longest matches, held to the direct scan.
// SPDX-License-Identifier: Zlib
//
// One kernel's counters are checked against the direct scan, and every other kernel and method
// (the long-form-only answers included) against those counters at every position; the finder the
// programs use is checked against the direct scan at every position of every corpus file.
#include "corpus.h"
#include "counter_kernels.h"
#include "generated_inputs.h"
#include "sanitized_build.h"
#include "match_finder.h"
#include "stream_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Bytes;

constexpr std::int32_t sizeScale = testing::sanitizedBuild ? 4 : 1;

using testing::periodicWithChanges;
using testing::periodicWithFewChanges;
using testing::randomBytes;
using testing::randomRuns;
using testing::repeatedPieces;
using testing::twoPeriods;

// A run longer than maxMatchLength, then a shorter one, then random bytes: matches hit the cap.
constexpr std::int32_t longRunLength = maxMatchLength + 3000;

Bytes longRun()
{
    Bytes bytes = randomBytes(longRunLength + 5500, 2, 9);
    std::fill_n(bytes.begin(), longRunLength, 'a');
    std::fill_n(bytes.begin() + longRunLength, 2500, 'b');
    return bytes;
}

// Where the direct scan runs: every step-th position, all within edge of both ends (where the
// window is not yet full and where matches meet the end), and the extra positions.
struct Checked {
    std::int32_t step = 1;
    std::int32_t edge = 2200;
    std::vector<std::int32_t> extra;
};

std::vector<std::int32_t> checkedPositions(std::int32_t size, const Checked& checked)
{
    std::vector<std::int32_t> positions;
    for (std::int32_t position = 0; position < size; ++position) {
        if (position < checked.edge || position >= size - checked.edge || position % checked.step == 0 ||
            std::find(checked.extra.begin(), checked.extra.end(), position) != checked.extra.end()) {
            positions.push_back(position);
        }
    }
    return positions;
}

std::vector<PositionMatch> scanAll(const Bytes& input, const CounterKernel& kernel, MatchMethod mode,
                                   MatchForms forms = MatchForms::LongAndShort)
{
    std::vector<PositionMatch> found(input.size());
    auto expected = static_cast<std::int32_t>(input.size()) - 1;
    MatchFinder finder(kernel, mode, forms);
    finder.scanBackward(input, [&](std::int32_t position, const PositionMatch& match) {
        EXPECT_EQ(position, expected) << "positions must arrive from the last down to 0, once each";
        found[static_cast<std::size_t>(position)] = match;
        --expected;
    });
    EXPECT_EQ(expected, -1);
    return found;
}

void expectSame(const PositionMatch& fast, const PositionMatch& direct, const std::string& name, std::int32_t position)
{
    EXPECT_EQ(fast.longest.length, direct.longest.length) << name << " at " << position;
    EXPECT_EQ(fast.longest.distance, direct.longest.distance) << name << " at " << position;
    EXPECT_EQ(fast.shortForm.length, direct.shortForm.length) << name << " at " << position;
    EXPECT_EQ(fast.shortForm.distance, direct.shortForm.distance) << name << " at " << position;
}

struct Method {
    MatchMethod method;
    const char* name;
    MatchForms forms = MatchForms::LongAndShort;
};

// One kernel's counters alone are checked against the direct scan (the scalar kernel's, unless
// the input is too long for it); every other way of finding the matches against them, at every
// position, with every kernel this machine runs (the pairs use no kernel, so they run once).
const Method pairMethods[] = {
    {MatchMethod::Pairs, "pairs"},
    {MatchMethod::Pairs, "pairs, long form only", MatchForms::LongOnly},
};
const Method kernelMethods[] = {
    {MatchMethod::Counters, "counters"},
    {MatchMethod::Adaptive, "adaptive"},
    {MatchMethod::Adaptive, "adaptive, long form only", MatchForms::LongOnly},
};

// A long-form-only answer is the long half of the full one, with no short-form answer.
PositionMatch asAsked(PositionMatch full, MatchForms forms)
{
    if (forms == MatchForms::LongOnly) {
        full.shortForm = {};
    }
    return full;
}

// Whether every answer of method with kernel is the reference's, reporting the first that is not.
bool agreesEverywhere(const Bytes& input, const std::vector<PositionMatch>& reference, const CounterKernel& kernel,
                      const Method& method, const std::string& name)
{
    const std::vector<PositionMatch> found = scanAll(input, kernel, method.method, method.forms);
    const std::string label = name + " (" + method.name + ", " + kernel.name + " kernel)";
    for (std::size_t position = 0; position < input.size(); ++position) {
        expectSame(found[position], asAsked(reference[position], method.forms), label,
                   static_cast<std::int32_t>(position));
        if (::testing::Test::HasFailure()) {
            return false;
        }
    }
    return true;
}

// The counters of reference are checked against the direct scan at the checked positions, and
// every other way of finding the matches against them at every position.
void checkInput(const std::string& name, const Bytes& input, const Checked& checked,
                const CounterKernel& reference = scalarKernel)
{
    const std::vector<PositionMatch> counted = scanAll(input, reference, MatchMethod::Counters);
    for (const std::int32_t position : checkedPositions(static_cast<std::int32_t>(input.size()), checked)) {
        expectSame(counted[static_cast<std::size_t>(position)], MatchFinder::directMatch(input, position), name,
                   position);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    for (const Method& method : pairMethods) {
        if (!agreesEverywhere(input, counted, scalarKernel, method, name)) {
            return;
        }
    }
    for (const CounterKernel* kernel : counterKernels) {
        if (!kernel->available()) {
            continue;
        }
        for (const Method& method : kernelMethods) {
            // The reference needs no check against itself; the scalar kernel's counters alone
            // are too slow for inputs long enough to want another reference, and its adaptive
            // runs still count with it wherever the finder turns to the counters.
            const bool denseScalarOrReference =
                method.method == MatchMethod::Counters && (kernel == &reference || kernel == &scalarKernel);
            if (!denseScalarOrReference && !agreesEverywhere(input, counted, *kernel, method, name)) {
                return;
            }
        }
    }
}

TEST(MatchFinder, AgreesWithTheDirectScanOnGeneratedInputs)
{
    struct Case {
        std::string name;
        std::function<Bytes()> make;
        Checked checked;
    };
    // From these positions the run reaches maxMatchLength bytes before its end, or just not.
    const std::int32_t capEdge = longRunLength - maxMatchLength;
    const Checked alongRun{16411, 40, {capEdge - 1, capEdge, capEdge + 1, longRunLength - 1, longRunLength + 2047}};
    constexpr std::size_t size = 12000 / sizeScale + 2100;
    const std::vector<Case> cases = {
        {"empty", [] { return Bytes{}; }, {}},
        {"one byte", [] { return Bytes{7}; }, {}},
        {"two equal bytes", [] { return Bytes{7, 7}; }, {}},
        {"alphabet of 1", [] { return Bytes(size, 0); }, {499, 40, {2045, 2046, 2047, 2048}}},
        {"alphabet of 2", [] { return randomBytes(size, 2, 1); }, {}},
        {"alphabet of 4", [] { return randomBytes(size, 4, 2); }, {}},
        {"alphabet of 256", [] { return randomBytes(size, 256, 3); }, {}},
        {"random runs", [] { return randomRuns(size, 300, 4); }, {7, 2200, {}}},
        {"period 127", [] { return periodicWithFewChanges(size, 127, 5); }, {13, 2200, {}}},
        {"period 128", [] { return periodicWithFewChanges(size, 128, 6); }, {13, 2200, {}}},
        {"period 129", [] { return periodicWithFewChanges(size, 129, 7); }, {13, 2200, {}}},
        {"period 2046", [] { return periodicWithFewChanges(size, 2046, 8); }, {13, 2200, {}}},
        {"period 2047", [] { return periodicWithFewChanges(size, 2047, 9); }, {13, 2200, {}}},
        {"period 2048", [] { return periodicWithFewChanges(size, 2048, 10); }, {13, 2200, {}}},
        {"equal pieces at several distances", [] { return repeatedPieces(size, 11); }, {}},
        {"run longer than the length cap", [] { return longRun(); }, alongRun},
    };
    for (const Case& c : cases) {
        checkInput(c.name, c.make(), c.checked);
    }
}

// Periodic stretches longer than the length cap: every position inside has a match that the cap
// cuts, at the period and at its multiples alike, which the pairs carry forward and the counters
// must replay exactly wherever the finder turns to them. The direct scan runs where the matches
// reach the cap or just not, around every changed byte and at a spread of positions between. The
// fastest kernel's counters are the reference at every position, since the scalar ones take long
// on inputs of this size.
TEST(MatchFinder, AgreesWithTheDirectScanOnPeriodsLongerThanTheLengthCap)
{
    constexpr std::int32_t size = 140000;  // past 128 KiB, with two caps of one period
    constexpr std::int32_t capStart = size - maxMatchLength;
    struct Case {
        std::string name;
        Bytes input;
        std::vector<std::int32_t> edges;  // where the direct scan looks closely
    };
    const std::vector<Case> cases = {
        {"period 63", periodicWithChanges(63, size, 0, 31), {capStart}},
        {"period 100, short form capped too", periodicWithChanges(100, size, 0, 32), {capStart}},
        {"period 200", periodicWithChanges(200, size, 0, 33), {capStart}},
        {"period 2046", periodicWithChanges(2046, size, 0, 34), {capStart}},
        {"period 200, a byte changed every 70000", periodicWithChanges(200, size, 70000, 35),
         {70000, 70000 - maxMatchLength, capStart}},
        {"period 60, a byte changed every 66000", periodicWithChanges(60, size, 66000, 36),
         {66000, 132000, 66000 - maxMatchLength, 132000 - maxMatchLength}},
        {"one byte value, a byte changed every 70000", periodicWithChanges(1, size, 70000, 37),
         {70000, 70000 - maxMatchLength, capStart}},
        {"period 200, then period 150", twoPeriods(200, 150, size / 2, 38),
         {size / 2, size / 2 - maxMatchLength, capStart}},
    };
    for (const Case& c : cases) {
        // A direct scan at a capped position compares maxMatchLength bytes at every multiple of
        // the period, which is slow under the sanitizers.
        Checked checked{testing::sanitizedBuild ? 9973 : 2003, 64, {}};
        for (const std::int32_t edge : c.edges) {
            for (std::int32_t offset = -3; offset <= 3; ++offset) {
                checked.extra.push_back(edge + offset);
            }
        }
        checkInput(c.name, c.input, checked, fastestKernel());
    }
}

TEST(MatchFinder, AgreesWithTheDirectScanOnTheCorpus)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    for (const std::string& name : testing::corpusNames()) {
        // A prefix long enough for several slides of the counter window; the scalar reference
        // over whole files would take too long.
        Bytes input = testing::readCorpusFile(name);
        input.resize(std::min<std::size_t>(input.size(), 60000 / sizeScale));
        checkInput(name, input, {53, 2200, {}});
    }
}

// The finder the programs use, at every position of every whole corpus file, against the direct
// scan (over a prefix in the sanitizer build, where the direct scan is too slow for whole files).
class CorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusFile, EveryAnswerIsTheDirectScans)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    Bytes input = testing::readCorpusFile(GetParam());
    if (testing::sanitizedBuild) {
        input.resize(std::min<std::size_t>(input.size(), 20000));
    }
    const std::vector<PositionMatch> full = scanAll(input, fastestKernel(), MatchMethod::Adaptive);
    const std::vector<PositionMatch> longOnly =
        scanAll(input, fastestKernel(), MatchMethod::Adaptive, MatchForms::LongOnly);
    for (std::size_t position = 0; position < input.size(); ++position) {
        const auto at = static_cast<std::int32_t>(position);
        const PositionMatch direct = MatchFinder::directMatch(input, at);
        expectSame(full[position], direct, GetParam(), at);
        expectSame(longOnly[position], asAsked(direct, MatchForms::LongOnly), GetParam() + " (long form only)", at);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, ::testing::ValuesIn(testing::corpusParameters()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return testing::corpusParameterName(info.param);
                         });

} // namespace
} // namespace crunch

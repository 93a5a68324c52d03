// z80_routine - a Z80 depacker as the build assembled it, with the contract its header states.
// SPDX-License-Identifier: Zlib
#include "z80_routine.h"

#include "z80_routine_builds.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace crunch::targets {

namespace {

// Builds the list of Z80Routine objects from the files named by z80RoutineFiles(). The source text
// goes through headerFields() and parseRoutineHeader() to become the contract, whose entry label
// is then looked up in each build's label list to find the address to call. Failures are collected
// as text in problems and loading goes on: a bad source or header drops the whole routine, a bad
// build only that build. findRoutine() then searches the finished list.
std::optional<std::string> readText(const std::filesystem::path& path)
{
    // Binary mode matters because the assembled code is read through here too, and newline
    // translation could alter its bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trimmed(std::string_view text)
{
    // The cast is needed because isspace is undefined for negative char values. Trimming also
    // removes the carriage return that getline leaves on CRLF lines.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The header block's "; Key: value" lines (Key of letters only), up to the first line that is
// not a comment.
std::map<std::string, std::string> headerFields(std::string_view source)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines{std::string(source)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(";")) {
            break;
        }
        // Only one semicolon is removed, so a line starting with ";;" keeps one in its key and
        // fails the letters-only test below.
        const std::string text = trimmed(std::string_view(line).substr(1));
        // The first colon splits the line, so a value may contain further colons.
        const auto colon = text.find(':');
        if (colon == std::string::npos || colon == 0) {
            continue;
        }
        const std::string key = text.substr(0, colon);
        if (std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalpha(c) != 0; })) {
            // emplace keeps the first value when a key is repeated, so later comment lines cannot
            // override an earlier field.
            fields.emplace(key, trimmed(std::string_view(text).substr(colon + 1)));
        }
    }
    return fields;
}

// The leading number of a value like "38 bytes"; nullopt when there is none.
std::optional<int> leadingNumber(const std::string& value)
{
    std::size_t digits = 0;
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])) != 0) {
        ++digits;
    }
    // At most six digits are accepted, which keeps stoi within the range of int. "38 bytes" has
    // two digits and gives 38; "-3" starts with none and gives nullopt.
    if (digits == 0 || digits > 6) {
        return std::nullopt;
    }
    return std::stoi(value.substr(0, digits));
}

// The address of label in a z80asm label list ("name:\tequ $f37f" per line).
std::optional<std::uint16_t> labelAddress(const std::string& labels, const std::string& label)
{
    std::istringstream lines(labels);
    // The colon is part of the match, so a label is not confused with a longer one that begins
    // with the same letters.
    const std::string start = label + ":";
    for (std::string line; std::getline(lines, line);) {
        const auto dollar = line.find('$');
        // For the label "name", the line "name:\tequ $f37f" has its dollar at index 10; the five
        // characters from index 5 trim to "equ", and the rest is parsed as 0xF37F.
        if (!line.starts_with(start) || dollar == std::string::npos ||
            trimmed(std::string_view(line).substr(start.size(), dollar - start.size())) != "equ") {
            continue;
        }
        const std::string hex = trimmed(std::string_view(line).substr(dollar + 1));
        // Four hex digits at most keep the value within 16 bits. A matching line with a malformed
        // address ends the search instead of moving on to later lines.
        if (hex.empty() || hex.size() > 4 ||
            !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(std::stoul(hex, nullptr, 16));
    }
    return std::nullopt;
}

} // namespace

std::optional<RoutineContract> parseRoutineHeader(std::string_view source, std::string& problem)
{
    const auto fields = headerFields(source);
    // Returns a pointer into fields, or records the missing key in problem. All four lookups run
    // before the check below, so when several lines are missing, problem names the last one looked
    // up: without Entry and Size it names Size.
    const auto field = [&](const char* key) -> const std::string* {
        const auto found = fields.find(key);
        if (found == fields.end()) {
            problem = std::string("no '; ") + key + ":' line in the header";
            return nullptr;
        }
        return &found->second;
    };
    RoutineContract contract;
    const std::string* entry = field("Entry");
    const std::string* changes = field("Changes");
    const std::string* stack = field("Stack");
    const std::string* size = field("Size");
    if (entry == nullptr || changes == nullptr || stack == nullptr || size == nullptr) {
        return std::nullopt;
    }
    contract.entryLabel = *entry;
    // Splits on whitespace alone and stores the names as spelled; a repeated pair is stored once.
    std::istringstream pairs(*changes);
    for (std::string pair; pairs >> pair;) {
        contract.changes.insert(pair);
    }
    const auto stackBytes = leadingNumber(*stack);
    const auto sizeBytes = leadingNumber(*size);
    if (!stackBytes || !sizeBytes) {
        problem = "the Stack: and Size: lines must start with a number";
        return std::nullopt;
    }
    contract.stackBytes = *stackBytes;
    contract.sizeBytes = *sizeBytes;
    // An absent Reads line leaves readsPastEnd at 0, but one that is present without a leading
    // number is an error.
    if (const auto reads = fields.find("Reads"); reads != fields.end()) {
        const auto readsPastEnd = leadingNumber(reads->second);
        if (!readsPastEnd) {
            problem = "the Reads: line must start with a number";
            return std::nullopt;
        }
        contract.readsPastEnd = *readsPastEnd;
    }
    return contract;
}

std::vector<Z80Routine> loadBuiltRoutines(std::vector<std::string>& problems)
{
    std::vector<Z80Routine> routines;
    for (const Z80RoutineFiles& files : z80RoutineFiles()) {
        const auto source = readText(files.source);
        // This text stands when the source cannot be read; parseRoutineHeader() replaces it on
        // each of its own failures.
        std::string problem = "cannot read the source";
        const auto contract = source ? parseRoutineHeader(*source, problem) : std::nullopt;
        if (!contract) {
            problems.push_back(std::string(files.source) + ": " + problem);
            continue;
        }
        Z80Routine routine{files.name, *contract, {}};
        for (const Z80RoutineBuildFiles& buildFiles : files.builds) {
            const auto code = readText(buildFiles.binary);
            const auto labels = readText(buildFiles.labels);
            const auto entry = labels ? labelAddress(*labels, contract->entryLabel) : std::nullopt;
            if (!code || !entry) {
                problems.push_back(std::string(buildFiles.binary) +
                                   ": cannot read the code or find the label " + contract->entryLabel);
                continue;
            }
            routine.builds.push_back(
                {buildFiles.origin, std::vector<std::uint8_t>(code->begin(), code->end()), *entry});
        }
        // The routine is added even if none of its builds loaded, so callers must check builds for
        // being empty before using its first element.
        routines.push_back(std::move(routine));
    }
    // The small routine first, the others by name, as the README's tables list them.
    std::stable_sort(routines.begin(), routines.end(), [](const Z80Routine& a, const Z80Routine& b) {
        // true sorts above false, so "small" goes before any other name. The second part compares
        // names only when neither is "small", which keeps the ordering consistent: "fast" against
        // "small" is false, the reverse true.
        return (a.name == "small") > (b.name == "small") ||
               (a.name != "small" && b.name != "small" && a.name < b.name);
    });
    return routines;
}

const Z80Routine* findRoutine(const std::vector<Z80Routine>& routines, std::string_view name)
{
    for (const Z80Routine& routine : routines) {
        if (routine.name == name) {
            // Points into the caller's vector, so it is valid only while that vector lives and is
            // not reallocated or reordered.
            return &routine;
        }
    }
    return nullptr;
}

} // namespace crunch::targets

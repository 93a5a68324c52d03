// z80_routine - a Z80 depacker as the build assembled it, with the contract its header states.
// SPDX-License-Identifier: Zlib
#include "z80_routine.h"

#include "z80_routine_builds.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace crunch::targets {

namespace {

std::optional<std::string> readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header block's "; Key: value" lines, up to the first line that is not a comment.
std::map<std::string, std::string> headerFields(std::string_view source)
{
    static const std::regex field(R"(^;\s*([A-Za-z]+):\s*(.*?)\s*$)");
    std::map<std::string, std::string> fields;
    std::istringstream lines{std::string(source)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(";")) {
            break;
        }
        std::smatch match;
        if (std::regex_match(line, match, field)) {
            fields.emplace(match[1].str(), match[2].str());
        }
    }
    return fields;
}

// The leading number of a value like "38 bytes"; nullopt when there is none.
std::optional<int> leadingNumber(const std::string& value)
{
    static const std::regex number(R"(^(\d+)\b.*)");
    std::smatch match;
    if (!std::regex_match(value, match, number)) {
        return std::nullopt;
    }
    return std::stoi(match[1].str());
}

// The address of label in a z80asm label list ("name:\tequ $f37f" per line).
std::optional<std::uint16_t> labelAddress(const std::string& labels, const std::string& label)
{
    static const std::regex entry(R"(^([A-Za-z_][A-Za-z0-9_]*):\s+equ\s+\$([0-9A-Fa-f]+)\s*$)");
    std::istringstream lines(labels);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, entry) && match[1].str() == label) {
            return static_cast<std::uint16_t>(std::stoul(match[2].str(), nullptr, 16));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<RoutineContract> parseRoutineHeader(std::string_view source, std::string& problem)
{
    const auto fields = headerFields(source);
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
        routines.push_back(std::move(routine));
    }
    return routines;
}

const Z80Routine* findRoutine(const std::vector<Z80Routine>& routines, std::string_view name)
{
    for (const Z80Routine& routine : routines) {
        if (routine.name == name) {
            return &routine;
        }
    }
    return nullptr;
}

} // namespace crunch::targets

// z80_routine - a Z80 depacker as the build assembled it, with the contract its header states.
// SPDX-License-Identifier: Zlib
//
// Every routine source opens with a header block of "; Key: value" lines. The tests hold the
// routine to the lines that can be checked by running it:
//   Entry:    the label to call
//   Changes:  the register pairs it may change (AF BC DE HL IX IY AF' BC' DE' HL'); all others
//             must come back as they went in
//   Stack:    N bytes - how far below its return address it may write
//   Reads:    N bytes past the stream's end - how far past the stream it may read (0 when absent)
//   Size:     N bytes - the code size, which must equal the assembled size
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace crunch::targets {

struct RoutineContract {
    std::string entryLabel;
    std::set<std::string> changes;
    int stackBytes = 0;
    int readsPastEnd = 0;
    int sizeBytes = 0;
};

// The contract stated in a routine's header block; nullopt (and why in problem) when a line the
// tests need is missing or unreadable.
[[nodiscard]] std::optional<RoutineContract> parseRoutineHeader(std::string_view source,
                                                                std::string& problem);

struct RoutineBuild {
    std::uint16_t origin = 0;
    std::vector<std::uint8_t> code;
    std::uint16_t entry = 0; // address of the entry label in this build
};

struct Z80Routine {
    std::string name; // "small", "fast"
    RoutineContract contract;
    std::vector<RoutineBuild> builds; // the same source assembled at different origins
};

// Every routine the build assembled (see z80_routine_builds.h), loaded with its contract, the
// small one first and the others by name. A
// routine whose files cannot be read or whose header is incomplete is left out and named in
// problems, which the tests turn into failures.
[[nodiscard]] std::vector<Z80Routine> loadBuiltRoutines(std::vector<std::string>& problems);

// The routine of that name from routines, or nullptr.
[[nodiscard]] const Z80Routine* findRoutine(const std::vector<Z80Routine>& routines, std::string_view name);

} // namespace crunch::targets

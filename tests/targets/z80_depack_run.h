// z80_depack_run - runs a Z80 depacker on one stream in a 64 KiB machine and checks its promises.
// SPDX-License-Identifier: Zlib
//
// Memory is filled with random bytes, the stream and the routine are loaded, and the routine is
// called with HL = stream and DE = output. It passes when it returns with
//   (a) the output area holding exactly the expected bytes,
//   (b) DE one past the last output byte and HL one past the stream's last byte,
//   (c) nothing written outside the output area and the stack bytes its header states, nothing
//       read outside its code, the stream (plus the bytes past its end the header allows), the
//       output area and its stack, and every register pair it does not list as changed intact,
//   (d) within tStateBound() T-states.
#pragma once

#include "z80_machine.h"
#include "z80_routine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace crunch::targets {

struct DepackPlacement {
    std::uint16_t streamAt = 0;
    std::uint16_t outputAt = 0;
    std::uint16_t stackTop = 0;      // SP before the CALL; the return address sits just below it
    std::uint16_t returnAddress = 0; // where the routine returns to (a HALT)
};

// The memory map of the tests: code from $E000 up, the stack below $DF00, the output from $0100
// (even) or $01FF (odd, so that the first page boundary comes after one byte), the stream after
// the output. nullopt when the stream and output do not fit below the stack.
[[nodiscard]] std::optional<DepackPlacement> testPlacement(std::size_t streamBytes, std::size_t outputBytes,
                                                           bool oddOutput);

// Decoding in place: the stream at the end of a buffer of outputBytes + gapBytes that starts at the
// same output address as testPlacement's, decoded into the buffer's start (so that the output
// writes over stream bytes already read). nullopt when the buffer cannot hold the stream or does
// not fit below the stack.
[[nodiscard]] std::optional<DepackPlacement> inPlacePlacement(std::size_t streamBytes, std::size_t outputBytes,
                                                              std::size_t gapBytes, bool oddOutput);

// The T-state bound (d): far above what any decoder of the format needs, low enough to stop a
// routine that lost its way.
[[nodiscard]] std::uint64_t tStateBound(std::size_t streamBytes, std::size_t outputBytes);

struct DepackResult {
    bool passed = false;
    std::string failure;       // the first promise broken; empty when passed
    std::uint64_t tStates = 0; // from entry to the end of the final RET
    int stackBytesUsed = 0;    // the deepest byte written below the return address
};

// Runs build of routine on stream, expecting expected, with memory and the unused registers
// drawn from seed.
[[nodiscard]] DepackResult runDepacker(const Z80Routine& routine, const RoutineBuild& build,
                                       std::span<const std::uint8_t> stream,
                                       std::span<const std::uint8_t> expected,
                                       const DepackPlacement& placement, std::uint32_t seed);

} // namespace crunch::targets

// z80_depack_run - runs a Z80 depacker on one stream in a 64 KiB machine and checks its promises.
// SPDX-License-Identifier: Zlib
#include "z80_depack_run.h"

#include <array>
#include <cstdio>
#include <random>

namespace crunch::targets {

namespace {

constexpr std::uint16_t evenOutputAt = 0x0100;
constexpr std::uint16_t oddOutputAt = 0x01FF;
// The return address takes $DEFE and $DEFF, just below this, and the routine's own stack use
// starts at $DEFD and grows down.
constexpr std::uint16_t stackTopAt = 0xDF00;
constexpr std::uint16_t returnAt = 0xDFF0;
// Streams and outputs must therefore end below $DE00, which is $DF00 - $100.
constexpr std::size_t stackRoom = 0x100; // kept free below the stack top
// The placements also keep this distance after the stream, so a small overrun lands in memory that
// belongs to no area and is reported.
constexpr std::size_t streamGap = 0x40;  // between the output's end and the stream

std::string hex16(std::uint32_t value)
{
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "$%04X", value & 0xFFFF);
    return text.data();
}

// A half-open address range that may wrap past $FFFF.
struct Area {
    std::uint16_t start = 0;
    std::size_t size = 0;

    [[nodiscard]] bool holds(std::uint16_t address) const
    {
        // The subtraction wraps at 16 bits, which handles ranges that cross $FFFF. With start
        // $FFF0 and size $20, address $0005 gives $15 and is inside, while $FFEF gives $FFFF and
        // is outside. A size of 0 holds nothing.
        return static_cast<std::uint16_t>(address - start) < size;
    }
};

// The member pointer lets one table serve both to fill the registers before the call and to
// compare them afterwards.
struct PairCheck {
    const char* name;
    std::uint16_t Z80Registers::*field;
};

// The names must be spelled as in a routine header's Changes line, because they are looked up in
// contract.changes. SP is left out: a return with the wrong SP has its own call status.
constexpr std::array<PairCheck, 10> pairChecks = {{
    {"AF", &Z80Registers::af},
    {"BC", &Z80Registers::bc},
    {"DE", &Z80Registers::de},
    {"HL", &Z80Registers::hl},
    {"IX", &Z80Registers::ix},
    {"IY", &Z80Registers::iy},
    {"AF'", &Z80Registers::afAlt},
    {"BC'", &Z80Registers::bcAlt},
    {"DE'", &Z80Registers::deAlt},
    {"HL'", &Z80Registers::hlAlt},
}};

// An empty string means that the routine returned properly.
std::string statusFailure(const CallResult& call, std::uint64_t bound)
{
    switch (call.status) {
    case CallStatus::Returned:
        return "";
    case CallStatus::Halted:
        return "halted at " + hex16(call.pc) + " instead of returning";
    case CallStatus::OutOfTStates:
        return "still running after " + std::to_string(bound) + " T-states";
    case CallStatus::StackUnbalanced:
        return "returned with SP = " + hex16(call.registers.sp);
    }
    return "unknown status";
}

} // namespace

std::optional<DepackPlacement> testPlacement(std::size_t streamBytes, std::size_t outputBytes, bool oddOutput)
{
    DepackPlacement placement;
    placement.outputAt = oddOutput ? oddOutputAt : evenOutputAt;
    // Worked out in size_t, so that sizes too big for the machine are refused below instead of
    // wrapping at 16 bits. An even output of 40000 bytes puts the stream at 256 + 40000 + 64 =
    // 40320.
    const std::size_t streamAt = placement.outputAt + outputBytes + streamGap;
    if (streamAt + streamBytes + streamGap > stackTopAt - stackRoom) {
        return std::nullopt;
    }
    placement.streamAt = static_cast<std::uint16_t>(streamAt);
    placement.stackTop = stackTopAt;
    placement.returnAddress = returnAt;
    return placement;
}

std::optional<DepackPlacement> inPlacePlacement(std::size_t streamBytes, std::size_t outputBytes,
                                                std::size_t gapBytes, bool oddOutput)
{
    DepackPlacement placement;
    placement.outputAt = oddOutput ? oddOutputAt : evenOutputAt;
    const std::size_t bufferEnd = placement.outputAt + outputBytes + gapBytes;
    // The first test keeps the stream from starting before the output. With an even output of 100
    // bytes, a gap of 5 and a stream of 60, the buffer ends at 361 and the stream starts at 301.
    if (outputBytes + gapBytes < streamBytes || bufferEnd + streamGap > stackTopAt - stackRoom) {
        return std::nullopt;
    }
    placement.streamAt = static_cast<std::uint16_t>(bufferEnd - streamBytes);
    placement.stackTop = stackTopAt;
    placement.returnAddress = returnAt;
    return placement;
}

std::uint64_t tStateBound(std::size_t streamBytes, std::size_t outputBytes)
{
    // A 9-byte stream with 1 byte of output gets 2000 + 256 * 10 = 4560 T-states.
    return 2000 + 256 * (std::uint64_t{streamBytes} + outputBytes);
}

DepackResult runDepacker(const Z80Routine& routine, const RoutineBuild& build,
                         std::span<const std::uint8_t> stream, std::span<const std::uint8_t> expected,
                         const DepackPlacement& placement, std::uint32_t seed)
{
    const RoutineContract& contract = routine.contract;
    Z80Machine machine;
    // The fill must come before both loads, which it would otherwise overwrite. Random contents
    // keep a routine from passing just because unset memory happens to be zero.
    machine.fillRandom(seed);
    machine.load(placement.streamAt, stream);
    machine.load(build.origin, build.code);

    std::mt19937 generator(seed ^ 0x5A5A5A5Au);
    Z80Registers in;
    // Every pair gets a random value first, then HL, DE and SP are set. In the other order the
    // loop would destroy the two arguments.
    for (const PairCheck& pair : pairChecks) {
        in.*pair.field = static_cast<std::uint16_t>(generator());
    }
    in.hl = placement.streamAt;
    in.de = placement.outputAt;
    in.sp = placement.stackTop;

    const std::uint64_t bound = tStateBound(stream.size(), expected.size());
    const CallResult call = machine.call(build.entry, in, placement.returnAddress, bound);
    DepackResult result;
    result.tStates = call.tStates;

    const Area output{placement.outputAt, expected.size()};
    // With 12 stated bytes this covers $DEF2 to $DEFD. The return slot above it is a separate area
    // that may be read, as the final RET does, but a recorded write there fails the run.
    const Area stack{static_cast<std::uint16_t>(placement.stackTop - 2 - contract.stackBytes),
                     static_cast<std::size_t>(contract.stackBytes)};
    const Area returnSlot{static_cast<std::uint16_t>(placement.stackTop - 2), 2};
    const Area code{build.origin, build.code.size()};
    const Area streamArea{placement.streamAt,
                          stream.size() + static_cast<std::size_t>(contract.readsPastEnd)};

    // Captures result by reference, so a failed run still reports the T-states stored above.
    const auto fail = [&result](std::string failure) {
        result.failure = std::move(failure);
        return result;
    };
    // Checked first, because the final registers and memory can only be judged once the routine
    // has returned.
    if (std::string failure = statusFailure(call, bound); !failure.empty()) {
        return fail(failure);
    }
    const auto expectedDe = static_cast<std::uint16_t>(placement.outputAt + expected.size());
    if (call.registers.de != expectedDe) {
        return fail("returned DE = " + hex16(call.registers.de) + ", expected " + hex16(expectedDe));
    }
    // Bytes that the contract lets the routine read past the end are not counted: HL must still
    // point just after the stream.
    const auto expectedHl = static_cast<std::uint16_t>(placement.streamAt + stream.size());
    if (call.registers.hl != expectedHl) {
        return fail("returned HL = " + hex16(call.registers.hl) + ", expected " + hex16(expectedHl));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (machine.peek(static_cast<std::uint16_t>(placement.outputAt + i)) != expected[i]) {
            return fail("output byte " + std::to_string(i) + " differs");
        }
    }
    // Starts at the return slot, so a routine that pushes nothing uses 0 bytes. If the lowest byte
    // written is $DEFA, the use is $DEFE - $DEFA = 4.
    int lowestStack = placement.stackTop - 2;
    // The counter is wider than an address because a 16-bit one would wrap to 0 before reaching
    // the end of the 64 KiB.
    for (std::uint32_t a = 0; a < Z80Machine::memorySize; ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        if (machine.wasWritten(address)) {
            if (stack.holds(address)) {
                lowestStack = std::min<int>(lowestStack, address);
            } else if (!output.holds(address)) {
                // The code area is not among the places that may be written, so a routine that
                // modifies itself fails here.
                return fail("wrote " + hex16(address) + ", outside the output area and its stated stack");
            }
        }
        if (machine.wasRead(address) && !output.holds(address) && !stack.holds(address) &&
            !returnSlot.holds(address) && !code.holds(address) && !streamArea.holds(address)) {
            return fail("read " + hex16(address) + ", outside its code, stream, output and stack");
        }
    }
    result.stackBytesUsed = placement.stackTop - 2 - lowestStack;
    for (const PairCheck& pair : pairChecks) {
        // HL and DE may change even when the header does not list them, since they carry the
        // results checked above.
        const bool mayChange = contract.changes.contains(pair.name) || pair.field == &Z80Registers::hl ||
                               pair.field == &Z80Registers::de;
        // Only the values at entry and return are compared, so a routine may use an unlisted pair
        // if it saves and restores it.
        if (!mayChange && call.registers.*pair.field != in.*pair.field) {
            return fail(std::string("changed ") + pair.name + ", which its header does not list");
        }
    }
    result.passed = true;
    return result;
}

} // namespace crunch::targets

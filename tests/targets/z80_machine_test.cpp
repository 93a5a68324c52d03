// z80_machine_test - the simulator counts T-states as the chip does and sees every access.
// SPDX-License-Identifier: Zlib
#include "z80_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace crunch::targets {
namespace {

constexpr std::uint16_t codeAt = 0x8000;
constexpr std::uint16_t returnAt = 0x9000;
constexpr std::uint16_t stackTop = 0xA000;

CallResult callCode(Z80Machine& machine, const std::vector<std::uint8_t>& code, Z80Registers in = {},
                    std::uint64_t bound = 100000)
{
    machine.load(codeAt, code);
    in.sp = stackTop;
    return machine.call(codeAt, in, returnAt, bound);
}

TEST(Z80Machine, CountsTheTStatesOfTheRoutineAndItsReturn)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;
        std::uint64_t tStates;
    };
    const Case cases[] = {
        {"ld a,5 / ret", {0x3E, 0x05, 0xC9}, 7 + 10},
        {"ldir of 3 bytes / ret", {0x01, 0x03, 0x00, 0xED, 0xB0, 0xC9}, 10 + 21 + 21 + 16 + 10},
        {"jr nz taken and not / ret",
         {0xAF, 0x3C, 0x20, 0x00, 0xAF, 0x20, 0x00, 0xC9},
         4 + 4 + 12 + 4 + 7 + 10},
        {"call z not taken, ret nc taken", {0x37, 0x3F, 0xCC, 0x00, 0x00, 0xD0}, 4 + 4 + 10 + 11},
    };
    for (const Case& c : cases) {
        Z80Machine machine;
        machine.fillRandom(1);
        const CallResult result = callCode(machine, c.code);
        EXPECT_EQ(result.status, CallStatus::Returned) << c.what;
        EXPECT_EQ(result.tStates, c.tStates) << c.what;
    }
}

TEST(Z80Machine, TellsHowTheRoutineStopped)
{
    Z80Machine machine;
    machine.fillRandom(2);
    EXPECT_EQ(callCode(machine, {0x76}).status, CallStatus::Halted);
    EXPECT_EQ(callCode(machine, {0x18, 0xFE}, {}, 5000).status, CallStatus::OutOfTStates);
    // push bc / jp (hl) with HL = the return address: arrives there with two bytes too many.
    Z80Registers in;
    in.hl = returnAt;
    EXPECT_EQ(callCode(machine, {0xC5, 0xE9}, in).status, CallStatus::StackUnbalanced);
}

TEST(Z80Machine, ReturnsTheRegistersAsTheRoutineLeftThem)
{
    Z80Machine machine;
    machine.fillRandom(3);
    Z80Registers in;
    in.ix = 0x1234;
    // exx / ld hl,$BEEF / exx / inc ix / ret
    const CallResult result = callCode(machine, {0xD9, 0x21, 0xEF, 0xBE, 0xD9, 0xDD, 0x23, 0xC9}, in);
    ASSERT_EQ(result.status, CallStatus::Returned);
    EXPECT_EQ(result.registers.hlAlt, 0xBEEF);
    EXPECT_EQ(result.registers.ix, 0x1235);
    EXPECT_EQ(result.registers.sp, stackTop);
}

TEST(Z80Machine, LogsEveryAddressReadAndWrittenEvenWhenTheValueStaysTheSame)
{
    Z80Machine machine;
    machine.fillRandom(4);
    const std::uint16_t at = 0x4000;
    const std::uint8_t old = machine.peek(at);
    Z80Registers in;
    in.hl = at;
    // ld a,(hl) / ld (hl),a / ret: rewrites the byte with its own value.
    ASSERT_EQ(callCode(machine, {0x7E, 0x77, 0xC9}, in).status, CallStatus::Returned);
    EXPECT_TRUE(machine.wasRead(at));
    EXPECT_TRUE(machine.wasWritten(at));
    EXPECT_EQ(machine.peek(at), old);
    EXPECT_FALSE(machine.wasWritten(at + 1));
    EXPECT_FALSE(machine.wasRead(at + 1));
    // The machine's own return address and HALT are not the routine's writes.
    EXPECT_FALSE(machine.wasWritten(stackTop - 2));
    EXPECT_FALSE(machine.wasWritten(returnAt));
}

TEST(Z80Machine, RunsAWholeProgramToItsHalt)
{
    Z80Machine machine;
    machine.fillRandom(5);
    machine.load(0, std::vector<std::uint8_t>{0x11, 0x2A, 0x00, 0x76}); // ld de,42 / halt
    const CallResult result = machine.run(0, {}, 1000);
    EXPECT_EQ(result.status, CallStatus::Halted);
    EXPECT_EQ(result.registers.de, 42);
}

} // namespace
} // namespace crunch::targets

// z80_sdcc_test - a C program built with SDCC calls each routine through its generated header.
// SPDX-License-Identifier: Zlib
//
// The program (sdcc/sdcc_depack_test.c) decodes golden streams with crunch_depack, checks the
// bytes and the returned end pointer itself, and halts with its result in DE: 0 when all held.
#include "sdcc_program_images.h"
#include "z80_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace crunch::targets {
namespace {

TEST(SdccProgram, DecodesThroughTheGeneratedHeaderAndChecksItsResult)
{
    ASSERT_GT(std::size(sdccProgramImages), 0u);
    for (const SdccProgramImage& program : sdccProgramImages) {
        std::ifstream in(program.image, std::ios::binary);
        const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        ASSERT_EQ(image.size(), Z80Machine::memorySize) << program.image;
        Z80Machine machine;
        machine.load(0, image);
        const CallResult result = machine.run(0, {}, 50'000'000);
        ASSERT_EQ(result.status, CallStatus::Halted) << program.routine;
        EXPECT_EQ(result.pc, 0x0006) << program.routine << ": halted somewhere other than crt0's HALT";
        EXPECT_EQ(result.registers.de, 0)
            << program.routine << ": check " << result.registers.de << " failed";
    }
}

} // namespace
} // namespace crunch::targets

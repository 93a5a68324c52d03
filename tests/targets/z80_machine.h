// z80_machine - a cycle-exact Z80 with 64 KiB of RAM that records every address read and written.
// SPDX-License-Identifier: Zlib
//
// Built on libz80ex, which counts T-states per instruction as the real chip spends them. The
// machine runs one subroutine call at a time: call() pushes a return address, sets the
// registers, steps until the program counter comes back to that address (or a HALT or the
// T-state bound stops it) and reports the T-states from the first instruction of the routine to
// the end of its final RET. Reads and writes are logged per address, so a checker can tell which
// bytes a routine touched, even when it wrote a byte's old value back.
#pragma once

#include <z80ex/z80ex.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace crunch::targets {

struct Z80Registers {
    std::uint16_t af = 0;
    std::uint16_t bc = 0;
    std::uint16_t de = 0;
    std::uint16_t hl = 0;
    std::uint16_t ix = 0;
    std::uint16_t iy = 0;
    std::uint16_t afAlt = 0;
    std::uint16_t bcAlt = 0;
    std::uint16_t deAlt = 0;
    std::uint16_t hlAlt = 0;
    std::uint16_t sp = 0;

    bool operator==(const Z80Registers&) const = default;
};

enum class CallStatus {
    Returned,        // the routine came back to the return address with SP where it was
    Halted,          // it executed HALT somewhere else
    OutOfTStates,    // still running when the bound was reached
    StackUnbalanced, // it returned to the return address with SP elsewhere
};

struct CallResult {
    CallStatus status = CallStatus::OutOfTStates;
    std::uint64_t tStates = 0; // from entry to the end of the final RET, the CALL not included
    Z80Registers registers;    // when it stopped
    std::uint16_t pc = 0;      // where it stopped
};

class Z80Machine {
  public:
    static constexpr std::size_t memorySize = 65536;

    Z80Machine();
    ~Z80Machine();
    Z80Machine(const Z80Machine&) = delete;
    Z80Machine& operator=(const Z80Machine&) = delete;

    // Every byte of memory from a generator seeded with seed, and the access logs cleared.
    void fillRandom(std::uint32_t seed);
    void load(std::uint16_t address, std::span<const std::uint8_t> bytes);
    [[nodiscard]] std::uint8_t peek(std::uint16_t address) const { return ram[address]; }
    [[nodiscard]] std::span<const std::uint8_t> memory() const { return ram; }

    // Calls entry with the given registers as a CALL from returnAddress would: registers.sp is
    // the stack pointer before the CALL, so the return address goes to sp - 2 and sp - 1, and a
    // HALT is put at returnAddress. These three bytes are written by the machine, not logged.
    [[nodiscard]] CallResult call(std::uint16_t entry, const Z80Registers& registers,
                                  std::uint16_t returnAddress, std::uint64_t maxTStates);

    // Runs a whole program from entry until it executes HALT (status Halted) or the bound is
    // reached (OutOfTStates).
    [[nodiscard]] CallResult run(std::uint16_t entry, const Z80Registers& registers,
                                 std::uint64_t maxTStates);

    // Access logs since the last fillRandom() or clearLogs().
    [[nodiscard]] bool wasWritten(std::uint16_t address) const { return written[address] != 0; }
    [[nodiscard]] bool wasRead(std::uint16_t address) const { return read[address] != 0; }
    void clearLogs();

  private:
    static Z80EX_BYTE readMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int m1State, void* machine);
    static void writeMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* machine);
    static Z80EX_BYTE readPort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* machine);
    static void writePort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* machine);
    static Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT* cpu, void* machine);

    // Where call() expects the routine back, and the stack pointer it must come back with.
    struct ReturnWatch {
        std::uint16_t address;
        std::uint16_t stackPointer;
    };
    [[nodiscard]] CallResult execute(std::uint16_t entry, const Z80Registers& registers,
                                     std::optional<ReturnWatch> watch, std::uint64_t maxTStates);
    void setRegisters(const Z80Registers& registers);
    void stop(CallResult& result, CallStatus status) const;
    [[nodiscard]] Z80Registers registers() const;

    struct CpuDeleter {
        void operator()(Z80EX_CONTEXT* cpu) const { z80ex_destroy(cpu); }
    };
    std::unique_ptr<Z80EX_CONTEXT, CpuDeleter> cpu;
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(memorySize);
    std::vector<std::uint8_t> written = std::vector<std::uint8_t>(memorySize);
    std::vector<std::uint8_t> read = std::vector<std::uint8_t>(memorySize);
};

} // namespace crunch::targets

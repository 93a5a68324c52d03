// z80_machine - a cycle-exact Z80 with 64 KiB of RAM that records every address read and written.
// SPDX-License-Identifier: Zlib
#include "z80_machine.h"

#include <algorithm>
#include <optional>
#include <random>

namespace crunch::targets {

// Drives a libz80ex core whose callbacks receive this object back through the void pointer handed
// over here, so the machine has to stay at one address while the core lives. call() writes a HALT
// and a return address straight into ram and passes a ReturnWatch to execute(), while run() enters
// execute() without one. execute() steps the core, adds up T-states and lets stop() fill in the
// result. Only the memory callbacks mark the read and written logs, and the marks pile up over
// successive runs until clearLogs() or fillRandom().
Z80Machine::Z80Machine()
    : cpu(z80ex_create(readMemory, this, writeMemory, this, readPort, this, writePort, this,
                       readInterruptVector, this))
{
}

Z80Machine::~Z80Machine() = default;

void Z80Machine::fillRandom(std::uint32_t seed)
{
    // The standard fixes the sequence mt19937 yields for a seed, so the same seed gives the same
    // memory contents everywhere.
    std::mt19937 generator(seed);
    for (auto& byte : ram) {
        byte = static_cast<std::uint8_t>(generator());
    }
    clearLogs();
}

void Z80Machine::load(std::uint16_t address, std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Addresses wrap at the top of memory: four bytes loaded at 0xFFFE land at 0xFFFE, 0xFFFF,
        // 0x0000 and 0x0001. Storing directly into ram keeps the load out of the access logs.
        ram[(address + i) % memorySize] = bytes[i];
    }
}

void Z80Machine::clearLogs()
{
    std::fill(written.begin(), written.end(), 0);
    std::fill(read.begin(), read.end(), 0);
}

CallResult Z80Machine::call(std::uint16_t entry, const Z80Registers& registers, std::uint16_t returnAddress,
                            std::uint64_t maxTStates)
{
    ram[returnAddress] = 0x76;
    // The casts make the stack wrap as it does on a Z80, so sp = 0 gives the slot 0xFFFE. With sp
    // = 0xA000 and a return address of 0x9000, 0x00 goes to 0x9FFE and 0x90 to 0x9FFF.
    const auto returnSlot = static_cast<std::uint16_t>(registers.sp - 2);
    ram[returnSlot] = static_cast<std::uint8_t>(returnAddress & 0xFF);
    ram[static_cast<std::uint16_t>(returnSlot + 1)] = static_cast<std::uint8_t>(returnAddress >> 8);

    Z80Registers start = registers;
    start.sp = returnSlot;
    // The routine starts with SP already lowered by two, but the watch holds the value from before
    // the CALL, because the final RET pops those two bytes again.
    return execute(entry, start, ReturnWatch{returnAddress, registers.sp}, maxTStates);
}

CallResult Z80Machine::run(std::uint16_t entry, const Z80Registers& registers, std::uint64_t maxTStates)
{
    return execute(entry, registers, std::nullopt, maxTStates);
}

CallResult Z80Machine::execute(std::uint16_t entry, const Z80Registers& registers,
                               std::optional<ReturnWatch> watch, std::uint64_t maxTStates)
{
    // The reset has to come first, since it puts its own values into the registers and PC.
    z80ex_reset(cpu.get());
    setRegisters(registers);
    z80ex_set_reg(cpu.get(), regPC, entry);
    CallResult result;
    // The bound is tested between steps, so the count can end slightly above it. A return is
    // noticed only while the count is still below it: a routine of 17 T-states needs a bound of at
    // least 18 to be reported as Returned.
    while (result.tStates < maxTStates) {
        // Back at the return address at an instruction boundary (not inside a prefixed opcode).
        if (watch && z80ex_get_reg(cpu.get(), regPC) == watch->address && z80ex_last_op_type(cpu.get()) == 0) {
            // A push bc followed by a jump to the return address arrives with SP at 0x9FFC instead
            // of 0xA000, which is reported as StackUnbalanced.
            const bool balanced = z80ex_get_reg(cpu.get(), regSP) == watch->stackPointer;
            stop(result, balanced ? CallStatus::Returned : CallStatus::StackUnbalanced);
            return result;
        }
        result.tStates += static_cast<std::uint64_t>(z80ex_step(cpu.get()));
        // Tested after the step, so the T-states of the HALT itself are included. This is the
        // regular end of run().
        if (z80ex_doing_halt(cpu.get()) != 0) {
            stop(result, CallStatus::Halted);
            return result;
        }
    }
    stop(result, CallStatus::OutOfTStates);
    return result;
}

void Z80Machine::stop(CallResult& result, CallStatus status) const
{
    result.status = status;
    result.registers = registers();
    result.pc = z80ex_get_reg(cpu.get(), regPC);
}

// PC is not set here; execute() sets it separately from the entry address.
void Z80Machine::setRegisters(const Z80Registers& r)
{
    Z80EX_CONTEXT* c = cpu.get();
    z80ex_set_reg(c, regAF, r.af);
    z80ex_set_reg(c, regBC, r.bc);
    z80ex_set_reg(c, regDE, r.de);
    z80ex_set_reg(c, regHL, r.hl);
    z80ex_set_reg(c, regIX, r.ix);
    z80ex_set_reg(c, regIY, r.iy);
    z80ex_set_reg(c, regAF_, r.afAlt);
    z80ex_set_reg(c, regBC_, r.bcAlt);
    z80ex_set_reg(c, regDE_, r.deAlt);
    z80ex_set_reg(c, regHL_, r.hlAlt);
    z80ex_set_reg(c, regSP, r.sp);
}

Z80Registers Z80Machine::registers() const
{
    Z80EX_CONTEXT* c = cpu.get();
    Z80Registers r;
    r.af = z80ex_get_reg(c, regAF);
    r.bc = z80ex_get_reg(c, regBC);
    r.de = z80ex_get_reg(c, regDE);
    r.hl = z80ex_get_reg(c, regHL);
    r.ix = z80ex_get_reg(c, regIX);
    r.iy = z80ex_get_reg(c, regIY);
    r.afAlt = z80ex_get_reg(c, regAF_);
    r.bcAlt = z80ex_get_reg(c, regBC_);
    r.deAlt = z80ex_get_reg(c, regDE_);
    r.hlAlt = z80ex_get_reg(c, regHL_);
    r.sp = z80ex_get_reg(c, regSP);
    return r;
}

Z80EX_BYTE Z80Machine::readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* machine)
{
    auto* self = static_cast<Z80Machine*>(machine);
    // Opcode fetches arrive here as well as data reads, so the code a routine executes is marked
    // as read too.
    self->read[address] = 1;
    return self->ram[address];
}

void Z80Machine::writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* machine)
{
    auto* self = static_cast<Z80Machine*>(machine);
    self->written[address] = 1;
    self->ram[address] = value;
}

// No devices: ports read as a floating bus and writes go nowhere; a depacker touches neither.
Z80EX_BYTE Z80Machine::readPort(Z80EX_CONTEXT*, Z80EX_WORD, void*)
{
    return 0xFF;
}
void Z80Machine::writePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
// The core asks for this byte only when it accepts an interrupt, and nothing in this class raises
// one.
Z80EX_BYTE Z80Machine::readInterruptVector(Z80EX_CONTEXT*, void*)
{
    return 0xFF;
}

} // namespace crunch::targets

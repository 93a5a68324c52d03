// sim65_machine - one call of a 6502 routine inside sim65, with the whole memory before and after
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// 64 KiB of memory laid out by the caller, the harness placed at harnessStart.., and the CPU state
// at the call. run() writes the image as a sim65 program, runs `sim65 -c -x maxCycles`, and reads
// back the memory the harness dumps after the routine returned and the cycles sim65 counted for
// the whole program (harness included).
class Sim65Machine {
public:
    static constexpr std::uint16_t harnessStart = 0xFC00; // INIT area, then the harness code
    static constexpr std::uint16_t dumpEnd = 0xFFF0;      // sim65 loads and dumps below this

    enum class Status { ok, cannotWriteImage, cannotRun, noDump };

    struct CallState {
        std::uint16_t entry = 0;
        std::uint8_t s = 0xFF, p = 0, a = 0, x = 0, y = 0;
    };

    // The harness program as ld65 wrote it (sim65 header first) and its patch points.
    struct Harness {
        std::vector<std::uint8_t> program;
        std::uint16_t sAt = 0, pAt = 0, aAt = 0, xAt = 0, yAt = 0, callAt = 0;
        std::uint16_t returnAt = 0; // a bare RTS, called instead of the routine to time the harness
    };

    std::array<std::uint8_t, 0x10000> memory{};

    [[nodiscard]] Status run(const Harness &harness, const CallState &call, std::uint64_t maxCycles,
                             const std::string &scratchPath);
    const std::array<std::uint8_t, 0x10000> &after() const { return after_; }
    std::uint64_t cycles() const { return cycles_; }

private:
    std::array<std::uint8_t, 0x10000> after_{};
    std::uint64_t cycles_ = 0;
};

// fast_tokens_dispatch - runs the fast path built for the processor at hand.
// SPDX-License-Identifier: Zlib
//
// The fast path's critical path is a chain of leading-zero counts and shifts by variable amounts.
// Plain x86-64 has only BSR for the counts, several cycles each, and shifts only by CL; LZCNT
// takes one cycle and the BMI2 shifts take any register (both in every x86-64 processor since
// about 2013), which makes the whole decoder about a fifth faster. The loop is therefore built
// twice, for plain x86-64 and with LZCNT, BMI1 and BMI2, and the processor's CPUID picks one.
// Both builds run the same source, so they give the same results; elsewhere there is one build.
#pragma once

#include "fast_tokens.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define CRUNCH_FAST_TOKENS_BMI 1
#endif

namespace crunch {

#ifdef CRUNCH_FAST_TOKENS_BMI

template <typename Output>
[[gnu::target("lzcnt,bmi,bmi2")]] void fastTokensWithBmi(StreamCursor& cursor, const std::uint8_t* inputStop, Output& out)
{
    fastTokens(cursor, inputStop, out);
}

template <typename Output>
void fastTokensPlain(StreamCursor& cursor, const std::uint8_t* inputStop, Output& out)
{
    fastTokens(cursor, inputStop, out);
}

// Whether the processor has LZCNT (CPUID leaf 0x80000001, ECX bit 5) and BMI1 and BMI2 (leaf 7,
// EBX bits 3 and 8).
inline bool processorHasLzcntAndBmi()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_LZCNT) == 0) {
        return false;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (ebx & bit_BMI) != 0 && (ebx & bit_BMI2) != 0;
}

// The fast path for this processor, chosen once per decoder run.
class FastTokens {
public:
    FastTokens() : bmi(processorHasLzcntAndBmi()) {}

    template <typename Output>
    void operator()(StreamCursor& cursor, const std::uint8_t* inputStop, Output& out) const
    {
        if (bmi) {
            fastTokensWithBmi(cursor, inputStop, out);
        } else {
            fastTokensPlain(cursor, inputStop, out);
        }
    }

private:
    bool bmi;  // LZCNT, BMI1 and BMI2 are there
};

#else

class FastTokens {
public:
    template <typename Output>
    void operator()(StreamCursor& cursor, const std::uint8_t* inputStop, Output& out) const
    {
        fastTokens(cursor, inputStop, out);
    }
};

#endif

} // namespace crunch

// z80_bench - prints the Z80 depackers' table alone (crunch_bench prints it after its own)
// SPDX-License-Identifier: Zlib
#include "z80_table.h"

int main()
{
    return printZ80Table() ? 0 : 1;
}

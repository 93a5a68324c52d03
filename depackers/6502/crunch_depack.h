/* crunch_depack.h - cc65 interface to the 6502 depackers (depack.s or depack_small.s)
 * SPDX-License-Identifier: Zlib
 *
 * Expands the crunched stream at src into dst and returns when its end marker has been read.
 * The stream is trusted: a damaged one can write anywhere. Check streams with uncruncher before
 * they are shipped. Link crunch_depack.s and one of depack.s (speed first) and depack_small.s
 * (196 bytes) into the program; the routine's zero page bytes go into the program's ZEROPAGE
 * segment, and its code may sit in ROM (see README.md).
 */
#ifndef CRUNCH_DEPACK_H
#define CRUNCH_DEPACK_H

void __fastcall__ crunch_depack(const void *src, void *dst);

#endif

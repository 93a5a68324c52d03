/* crunch_depack.h - cc65 interface to the 6502 depacker (depack.s with crunch_depack.s)
 * SPDX-License-Identifier: Zlib
 *
 * Expands the crunched stream at src into dst and returns when its end marker has been read.
 * The stream is trusted: a damaged one can write anywhere. Check streams with uncruncher before
 * they are shipped. Link depack.s and crunch_depack.s into the program; the routine's zero page
 * bytes go into the program's ZEROPAGE segment, and its code must sit in RAM (see README.md).
 */
#ifndef CRUNCH_DEPACK_H
#define CRUNCH_DEPACK_H

void __fastcall__ crunch_depack(const void *src, void *dst);

#endif

; crunch_depack.s - cc65 glue: void __fastcall__ crunch_depack(const void *src, void *dst)
; SPDX-License-Identifier: Zlib
;
; With __fastcall__ the last argument (dst) arrives in A/X and src on the C stack.

        .export _crunch_depack
        .import depack, popax
        .importzp depack_src, depack_dst

        .segment "CODE"
_crunch_depack:
        sta depack_dst
        stx depack_dst+1
        jsr popax
        sta depack_src
        stx depack_src+1
        jmp depack

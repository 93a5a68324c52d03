; crt0 - the start-up of the SDCC test program: a stack, main(), and HALT with main's result in DE.
; SPDX-License-Identifier: Zlib
        .module crt0
        .globl _main
        .area _HEADER (ABS)
        .org 0
        ld sp,#0xFFF0
        call _main
        halt
        ; The areas SDCC's code may use, in the order the linker lays them out.
        .area _HOME
        .area _CODE
        .area _INITIALIZER
        .area _GSINIT
        .area _GSFINAL
        .area _DATA
        .area _INITIALIZED
        .area _BSEG
        .area _BSS
        .area _HEAP

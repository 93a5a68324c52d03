; harness.s - sim65 program around a 6502 routine under test: loads its state, calls it, dumps memory
; SPDX-License-Identifier: Zlib
;
; The runner (m6502_runner.cpp) fills the whole image with random bytes, places the routine, the
; stream and this harness, and patches the immediate operands marked below. The harness copies
; INIT into the zero page and the stack page, sets S, the flags and the registers, calls the
; routine, saves the zero page and the stack page back into INIT, and writes INIT and then
; $0200..$FFEF to standard output through sim65's write call. Every byte it touches itself lies in
; $FC00..$FFFF, which the runner leaves out of its checks; $FE..$FF hold sim65's argument pointer
; only after the zero page has been saved.

        .export harness_s, harness_p, harness_a, harness_x, harness_y, harness_call, harness_return

INIT = $FC00                    ; 512 bytes: zero page and stack page, in and out
ARGS = $FE                      ; where sim65 looks for its argument stack pointer

        .segment "EXEHDR"
        .byte "sim65", 2, 0, ARGS
        .word $0200, start

        .segment "HARNESS"
start:  ldx #$ff
        txs
        ldx #0
load:   lda INIT,x
        sta $00,x
        lda INIT+$100,x
        sta $0100,x
        inx
        bne load
harness_s = * + 1
        ldx #$ff
        txs
harness_p = * + 1
        lda #0
        pha
        plp
harness_a = * + 1
        lda #0
harness_x = * + 1
        ldx #0
harness_y = * + 1
        ldy #0
harness_call = * + 1
        jsr harness_return
        ldx #0
save:   lda $00,x
        sta INIT,x
        lda $0100,x
        sta INIT+$100,x
        inx
        bne save
        ldx #$ff
        txs
        lda #<page_args
        sta ARGS
        lda #>page_args
        sta ARGS+1
        lda #<$0200
        ldx #>$0200
        jsr $fff7               ; write(1, INIT, 512)
        lda #<rest_args
        sta ARGS
        lda #>rest_args
        sta ARGS+1
        lda #<$fdf0
        ldx #>$fdf0
        jsr $fff7               ; write(1, $0200, $FDF0)
        lda #0
        jsr $fff9               ; exit(0)
harness_return:
        rts

page_args:
        .word INIT, 1
rest_args:
        .word $0200, 1

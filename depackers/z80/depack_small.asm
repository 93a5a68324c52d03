; depack_small - decodes a crunched stream on the Z80 in as few bytes as it can.
; SPDX-License-Identifier: Zlib
;
; Entry:    depack_small
; In:       HL = first byte of the stream, DE = first byte of the output
; Out:      HL = one past the stream's last byte, DE = one past the last byte written
; Changes:  AF BC DE HL
; Stack:    38 bytes, reached only at the end marker; a match of length L needs
;           6 + 2 * floor(log2(L - 1)) (6 for L = 2, 36 for the longest)
; Reads:    2 bytes past the stream's end (read, never written; see the end marker below)
; Size:     77 bytes
; Speed:    80.2 T-states per output byte over the test files, 73.2 over the whole test set
;           (total T-states over total output bytes; z80_bench prints the table)
;
; No self-modifying code and no memory of its own besides the stack: it can run from ROM. It
; holds no address: assemble it at any origin, even or odd. It trusts its input: a damaged stream
; can make it write anywhere. Streams get checked by uncruncher, not here.
;
; How it works. A holds the current flag byte shifted left, with a marker bit below its unread
; bits: ADD A,A moves the next flag bit into the carry, and a zero result says the marker went
; out, so the next byte is fetched (small_refill) and the marker goes back in through RLA. A match
; reads its offset byte and, for the long form, four flag bits into DE, then the length with the
; recursive small_gamma into BC, then copies with LDIR from DE distance back. The output pointer
; is kept on the stack while DE holds the offset.

depack_small:
        ld a,$80                ; no flag bits yet: the first ADD A,A fetches the first byte
        db $01                  ; LD BC,nn: steps over the LDI below on the way in
small_literal:
        ldi                     ; a literal: the next stream byte to the output
small_token:
        add a,a                 ; the token's flag bit: 0 a literal, 1 a match
        call z,small_refill
        jr nc,small_literal

        ; A match. BC = 1 is the length's starting value (see small_gamma), B = 0 on the way.
        ld bc,1
        push de                 ; the output pointer, while DE holds the offset
        ld e,(hl)               ; the offset byte
        inc hl
        ld d,b
        rl e                    ; its top bit: the long form
        jr nc,small_short
        ld d,$10                ; a marker that leaves D after the fourth bit
small_long_bit:
        add a,a                 ; four flag bits, the offset's bits 10..7, into D
        call z,small_refill
        rl d
        jr nc,small_long_bit
        srl d                   ; bit 7 of the offset (the fourth bit) into the carry...
small_short:
        rr e                    ; ...and back into E above the offset byte's seven bits: DE = offset
        call small_gamma        ; BC = length - 1
        ex (sp),hl              ; HL = output pointer, the stream pointer kept on the stack
        push hl
        scf
        sbc hl,de               ; HL = output - offset - 1, the copy's source
        pop de
        inc bc
        ldir                    ; front to back: a distance shorter than the length repeats
        pop hl
        jr small_token

        ; The length, g + 1 for the gamma code g: one level of recursion per prefix one, reading
        ; the prefix on the way down and one value bit per level on the way up, so no counter is
        ; needed. BC comes in as 1, the value's implicit top bit, and doubles per value bit.
        ; The end marker's sixteen prefix ones make that top bit leave B at the outermost level:
        ; it is told apart there, after reading the sixteen value bits the marker does not have.
        ; Those come from the padding of the last flag byte and the two bytes after the stream,
        ; always exactly two fetches, which the end takes back from HL.
small_gamma:
        add a,a                 ; a prefix bit
        call z,small_refill
        ret nc                  ; its zero: the deepest level, BC as it came
        call small_gamma        ; the rest of the prefix and the lower value bits' levels
        add a,a                 ; this level's value bit
        call z,small_refill
        rl c
        rl b
        ret nc                  ; no carry out of B: a length
        pop af                  ; the end marker: drop the return into the match,
        pop de                  ; take the output pointer back,
        dec hl                  ; and take back the two bytes fetched past the end
        dec hl
        ret

small_refill:
        ld a,(hl)               ; the next flag byte; the carry (1, the marker that just
        inc hl                  ; went out) comes back in below its bits, its top bit
        rla                     ; goes into the carry
        ret

; depack_small.s - crunched stream depacker for the 6502 (ca65 syntax) in at most 200 bytes
; SPDX-License-Identifier: Zlib
;
; Entry:     depack
; In:        depack_src = first byte of the stream, depack_dst = first byte of the output
; Out:       depack_src = one past the stream's last byte (also when the end marker's closing zero
;            bit sits alone in a last flag byte, so streams stored back to back can be chained),
;            depack_dst = one past the last byte written
; Changes:   A X Y P
; Zero page: 8 bytes (segment ZEROPAGE): depack_src, depack_dst (exported), ptr, bits, hi
; Stack:     5 bytes, the return address included
; Other RAM: none; the code is not modified, so it can sit in ROM
; Size:      199 bytes
; Speed:     48.47 cycles per output byte over the first 16 KiB of each corpus file crunched in
;            both modes (./build/bench/m6502_bench)
; Decimal mode must be off. It trusts its input: a damaged stream makes it write anywhere;
; uncruncher is where streams get checked.
;
; The same calling convention and symbols as depack.s, which is faster and over twice the size.
; Y is one index shared by the stream and the output (the next stream byte at depack_src+Y, the
; next output byte at depack_dst+Y); offset and flag bytes advance depack_src itself, and a match,
; copied from ptr+Y = output - distance, moves depack_src back by its length. One copy loop
; serves every match and repeat: X counts the bytes of the first 1..256, hi the further whole
; pages, and both pointers move on a page when Y wraps. The flag byte sits in `bits` with a
; marker bit below its unread bits (ASL: the next flag in the carry; a zero result: fetch the
; next flag byte). A long offset's first three extra bits go through one loop, whose marker
; leaves A holding offset bits 10..8, and the fourth rotates straight into the low byte. The
; gamma prefix counts X down, so one compare tells length 2, the end marker (sixteen ones) and
; the rest apart. Rare steps (a page crossed by depack_src, a flag byte fetched inside a code)
; sit out of line, so that the common case falls through.

        .export depack
        .exportzp depack_src, depack_dst

        .segment "ZEROPAGE"
depack_src: .res 2
depack_dst: .res 2
ptr:    .res 2                  ; the match source, less Y
bits:   .res 1                  ; unread flag bits, then a marker bit
hi:     .res 1                  ; whole pages still to copy; 0 between matches

src = depack_src
dst = depack_dst

        .segment "CODE"
depack: ldy #0
        sty hi
        sec                     ; the marker of the first flag byte, fetched at once
token_fetch:
        lda (src),y             ; the marker went out: the next flag byte
        inc src
        bne :+
        inc src+1
:       rol a
        sta bits
        bcs match

literal:
        lda (src),y
        sta (dst),y
        iny
        bne token
        ldx #$ff                ; the copy's page step, whose count then runs out at once

copy_wrap:
        inc ptr+1
        inc dst+1
        inc src+1
        bne copy_next           ; always

copy_page:                      ; one more page: the stream stays where it is
        dec hi
        dec src+1
copy:   lda (ptr),y
        sta (dst),y
        iny
        beq copy_wrap
copy_next:
        inx
        bne copy
        lda hi
        bne copy_page
token:  asl bits
        bcc literal
        beq token_fetch
match:  lda (src),y             ; the offset byte
        inc src
        beq match_page
match_got:
        asl a
        bcc short_offset
long_offset:                    ; A = offset byte << 1, carry set
        sta ptr
        lda #$20                ; three ROLs move this marker out
long_bit:
        asl bits
        beq long_bit_fetch
long_bit_got:
        rol a
        bcc long_bit
        eor #$ff                ; A = offset bits 10..8
        tax
        asl bits                ; offset bit 7
        bne :+
        jsr fetch
:       lda ptr
offset_low:
        ror a                   ; the low byte of the offset (a short one's bit 7 is 0); carry clear
source: eor #$ff                ; ptr = dst + ~offset = dst - distance (carry clear, X = ~high byte)
        adc dst
        sta ptr
        txa
        adc dst+1
        sta ptr+1
length: ldx #1                  ; the gamma code of length - 2: X = -(number of leading ones)
length_prefix:
        dex
        asl bits
        beq length_prefix_fetch
length_prefix_got:
        bcs length_prefix
        lda #1
        cpx #$f0
        bcc length_done         ; "0": length 2
        beq end                 ; sixteen ones: the end marker
length_bit:
        asl bits
        bne :+
        pha
        jsr fetch
        pla
:       rol a
        rol hi
        inx
        bne length_bit
length_done:                    ; hi:A = length - 1, carry clear
        eor #$ff
        tax                     ; X = -(1..256): the bytes before the whole pages
        adc src                 ; the stream did not move: src -= length
        sta src
        bcs copy
        dec src+1
        bcc copy                ; always

short_offset:
        ldx #$ff                ; offset bits 10..8 are 0 (a repeat has offset 0: distance 1)
        bne offset_low          ; always

long_bit_fetch:
        tax
        jsr fetch
        txa
        bne long_bit_got        ; always (the marker is still in A)

match_page:
        inc src+1
        bcs match_got           ; always (the flag bit of a match)

length_prefix_fetch:
        jsr fetch
        bne length_prefix_got   ; always (the marker is in the flag byte)

fetch:  lda (src),y             ; the flag byte at src+Y, after the marker went out (carry set)
        inc src
        beq fetch_page
fetch_got:
        rol a
        sta bits
        rts

fetch_page:
        inc src+1               ; even to $00, for a stream that ends at $FFFF
        bcs fetch_got           ; always (the marker that went out)

end:    ldx #2                  ; add Y to src and dst
:       tya
        clc
        adc src,x
        sta src,x
        bcc :+
        inc src+1,x
:       dex
        dex
        bpl :--
        rts

; depack.s - crunched stream depacker for the 6502 (ca65 syntax), speed first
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
; Size:      389 bytes
; Speed:     42.83 cycles per output byte over the first 16 KiB of each corpus file crunched in
;            both modes (./build/bench/m6502_bench)
; Decimal mode must be off. It trusts its input: a damaged stream makes it write anywhere;
; uncruncher is where streams get checked.
;
; How it works. Y is one index shared by the stream and the output: the next stream byte is at
; depack_src+Y and the next output byte at depack_dst+Y, so a literal is a load, a store and an
; INY, and both pointers move on by a page when Y wraps. Bytes that are not literals (offset
; bytes, flag bytes) advance depack_src itself. A match is copied with the same Y from
; ptr+Y = output - distance, and moves depack_src back by its length, since Y moved on without
; the stream. Before each match Y is brought below 128 (Y is added to the pointers and cleared),
; so that copies of up to 128 bytes never wrap Y and run two bytes per loop with no page check.
; Longer copies add Y to the pointers, copy whole pages and leave the rest to the short copy.
;
; The flag byte sits in `bits` with a marker bit below its unread bits: ASL moves the next flag
; into the carry, and a zero result says that the marker went out and a new flag byte must be
; fetched (ROL then puts the marker back at the bottom and the byte's first flag in the carry).
; The four flag bits of a long offset are taken in one go when the byte still holds them (four
; ROLs of the flag byte bring the top three down and leave the fourth in the carry), otherwise
; one by one. A gamma code of sixteen ones is the end marker (only offset byte 0 can carry it in
; a stream that fits in memory).

        .export depack
        .exportzp depack_src, depack_dst

        .segment "ZEROPAGE"
depack_src: .res 2
depack_dst: .res 2
ptr:    .res 2                  ; the match source, less Y
bits:   .res 1                  ; unread flag bits, then a marker bit
hi:     .res 1                  ; high byte of a long length; 0 between matches

src = depack_src
dst = depack_dst

; Fetches the flag byte at src+Y after the marker went out (carry set): bits = its low seven
; bits and a new marker, carry = its top bit.
.macro fetch_flags
        lda (src),y
        inc src
        bne :+
        inc src+1
:       rol a
        sta bits
.endmacro

        .segment "CODE"
depack: ldy #0
        sty hi
        sec                     ; the first flag byte is fetched at the first token
        bcs token_fetch

literal:
        lda (src),y
        sta (dst),y
        iny
        bne token
        inc src+1
        inc dst+1
        bne token               ; always
token_fetch:
        fetch_flags
        bcc literal
        bcs match               ; always
commit_y:                       ; Y is 128 or more: add it to the pointers first
        jsr commit
        beq match_y_low         ; always (commit leaves Y = 0)
offset_page:
        inc src+1
        bne offset_read         ; always

; Copies val + 1 bytes (A = val, 0..254, at most 127 unless Y = 0) from ptr+Y to dst+Y, two at a time; Y < 128 and the
; carry is clear. Falls into the next token.
copy:   tax
        eor #$ff
        adc src                 ; the stream did not move: src -= length
        sta src
        bcs :+
        dec src+1
:       txa
        lsr a
        tax                     ; X = pairs - 1
        bcc copy_one            ; an odd length starts with one byte
copy_two:
        lda (ptr),y
        sta (dst),y
        iny
copy_one:
        lda (ptr),y
        sta (dst),y
        iny
        dex
        bpl copy_two
token:  asl bits
        bcc literal
        beq token_fetch
match:  cpy #$80
        bcs commit_y
match_y_low:
        lda (src),y             ; the offset byte
        inc src
        beq offset_page
offset_read:
        asl a
        bcc short_offset
long_offset:                    ; A = offset byte << 1, carry set
        sta ptr
        lda bits
        and #$0f
        beq long_bits_one_by_one ; fewer than four flag bits left in this byte
        lda bits
        rol a                   ; with the carry in: A = low nibble, 1, top three bits
        rol a
        rol a
        rol a                   ; carry = the fourth bit
        tax
        and #$f0
        sta bits
        txa
        and #$07                ; the top three bits: offset bits 10..8
long_offset_done:
        sta ptr+1
        ror ptr                 ; the fourth bit becomes offset bit 7; carry clear
        lda dst
        sbc ptr                 ; ptr = dst - offset - 1 = dst - distance
        sta ptr
        lda dst+1
        sbc ptr+1
        sta ptr+1
length: asl bits                ; the gamma code of length - 2
        beq length_fetch_0
length_0:
        bcs length_k1
        lda src                 ; "0": length 2, copied here (carry clear: src -= 2)
        sbc #1
        sta src
        bcs :+
        dec src+1
:       lda (ptr),y
        sta (dst),y
        iny
        lda (ptr),y
        sta (dst),y
        iny
        jmp token
length_k1:
        asl bits
        beq length_fetch_1
length_1:
        bcs length_k2
        asl bits                ; "10b": length 3 or 4
        beq length_fetch_2
length_2:
        lda #1
        rol a
        jmp copy
length_k2:                      ; at least two ones: count them in X
        ldx #2
length_prefix:
        asl bits
        beq length_fetch_3
length_prefix_bit:
        bcc length_value
        inx
        bne length_prefix       ; always
length_value:
        lda #1
        dex
        cpx #6
        bcs long_length         ; seven ones or more: beyond 128 bytes, or the end marker
length_value_bit:
        asl bits
        beq length_fetch_4
length_value_got:
        rol a
        dex
        bpl length_value_bit
        jmp copy

short_offset:                   ; A = offset byte << 1 (0 for a repeat: distance 1), carry clear
        lsr a
        eor #$ff
        adc dst
        sta ptr
        lda dst+1
        adc #$ff
        sta ptr+1
        jmp length

long_bits_one_by_one:
        lda #$10                ; four ROLs move this marker out
long_bit:
        asl bits
        beq long_bit_fetch
long_bit_got:
        rol a
        bcc long_bit
        lsr a                   ; A = offset bits 10..8, carry = offset bit 7
        bpl long_offset_done    ; always
long_bit_fetch:
        tax
        fetch_flags
        txa
        jmp long_bit_got

length_fetch_0:
        jsr fetch
        jmp length_0
length_fetch_1:
        jsr fetch
        jmp length_1
length_fetch_2:
        jsr fetch
        jmp length_2
length_fetch_3:
        jsr fetch
        jmp length_prefix_bit
length_fetch_4:
        pha
        jsr fetch
        pla
        jmp length_value_got

fetch:  fetch_flags
        rts

; Seven ones or more (X = their count - 1): the end marker, or a length of 129 to 65535 bytes.
long_length:
        cpx #15
        beq commit              ; sixteen ones: the end
        inx
long_length_bit:
        asl bits
        bne :+
        pha
        jsr fetch
        pla
:       rol a
        rol hi
        dex
        bne long_length_bit
        clc                     ; length = value + 1 = pages * 256 + rest
        adc #1
        bcc :+
        inc hi
:       pha
        jsr commit              ; Y = 0: whole pages need no page check
        ldx hi
        beq long_length_rest
copy_page:
        lda (ptr),y
        sta (dst),y
        iny
        bne copy_page
        inc ptr+1
        inc dst+1
        dex
        bne copy_page
        stx hi
long_length_rest:
        pla
        tax
        beq long_length_done
        dex
        txa
        clc
        jmp copy                ; the rest, 1..255 bytes, from Y = 0
long_length_done:
        jmp token

; Adds Y to ptr, src and dst and clears Y; at the end marker it returns from depack.
commit: tya
        clc
        adc ptr
        sta ptr
        bcc :+
        inc ptr+1
:       tya
        clc
        adc src
        sta src
        bcc :+
        inc src+1
:       tya
        clc
        adc dst
        sta dst
        bcc :+
        inc dst+1
:       ldy #0
        rts

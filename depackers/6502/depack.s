; depack.s - crunched stream depacker for the 6502 (ca65 syntax), speed first
; SPDX-License-Identifier: Zlib
;
; Entry:     depack
; In:        depack_src = first byte of the stream, depack_dst = first byte of the output
; Out:       depack_src = one past the stream's last byte (also when the end marker's closing zero
;            bit sits alone in a last flag byte, so streams stored back to back can be chained),
;            depack_dst = one past the last byte written
; Changes:   A X Y P
; Zero page: 8 bytes (segment ZEROPAGE): depack_src, depack_dst (exported), ptr, bits, tmp
; Stack:     7 bytes, the return address included
; Other RAM: none; the code is not modified, so it can sit in ROM
; Size:      0 bytes
; Speed:     0 cycles per output byte over the first 16 KiB of each corpus file crunched in
;            both modes (./build/bench/m6502_bench)
; Decimal mode must be off. It trusts its input: a damaged stream makes it write anywhere;
; uncruncher is where streams get checked.

        .export depack
        .exportzp depack_src, depack_dst

        .segment "ZEROPAGE"
depack_src: .res 2
depack_dst: .res 2
ptr:    .res 2                  ; the match source: output - distance, less Y
bits:   .res 1                  ; unread flag bits, then a marker bit
tmp:    .res 1

src = depack_src
dst = depack_dst

        .segment "CODE"
depack: ldx #0
        ldy #0
        sec
        bcs token_fetch         ; always

lit_dst_page:
        inc dst+1
        bne token               ; always
literal:
        lda (src,x)
        inc src
        bne lit_store
        inc src+1
lit_store:
        sta (dst),y
        iny
        beq lit_dst_page
token:  asl bits
        bcc literal
        bne match
token_fetch:
        jsr refill
        bcc literal
match:  cpy #$80
        bcc offset
        jsr commit
offset: lda (src,x)
        inc src
        bne :+
        inc src+1
:       cmp #$80
        bcs long_offset
        eor #$ff                ; carry clear: ptr = dst + ~o = dst - (o + 1)
        adc dst
        sta ptr
        lda dst+1
        adc #$ff
        sta ptr+1
length: asl bits
        bne :+
        jsr refill
:       bcs gamma
copy2:  lda (ptr),y
        sta (dst),y
        iny
        lda (ptr),y
        sta (dst),y
        iny
        bne token               ; always: Y < 128 + 128

; At least one 1: the prefix is counted by a sentinel bit in A, $80 >> k for k ones.
gamma:  lda #$40
prefix: asl bits
        bne :+
        jsr refill_keep
:       bcc value
        lsr a
        bne prefix
        beq long_length         ; eight ones
value:  sec                     ; A = the sentinel, then the leading 1 of length - 1
        rol a
value_bit:
        asl bits
        bne :+
        jsr refill_keep
:       rol a
        bcc value_bit           ; until the sentinel goes out
        bmi long_short          ; 128..255
        adc #0                  ; carry set: A = length, 3..128
        lsr a
        tax
        bcc copy_pairs
        lda (ptr),y
        sta (dst),y
        iny
copy_pairs:
        lda (ptr),y
        sta (dst),y
        iny
        lda (ptr),y
        sta (dst),y
        iny
        dex
        bne copy_pairs
        beq token               ; always

long_offset:                    ; A = offset byte, carry set
        asl a
        sta ptr
        lda #$10                ; four ROLs move this marker out
long_bit:
        asl bits
        bne :+
        jsr refill_keep
:       rol a
        bcc long_bit
        lsr a                   ; A = offset bits 10..8, carry = offset bit 7
        sta tmp
        ror ptr                 ; carry clear
        lda dst
        sbc ptr
        sta ptr
        lda dst+1
        sbc tmp
        sta ptr+1
        bcs length              ; always

; Eight ones or more: the end marker, or 257 to 65535 bytes.
long_length:                    ; A = 0
        sta tmp
        lda #$80
long_prefix:
        jsr getbit
        bcc long_value
        lsr a
        bcc long_prefix
        jsr getbit              ; sixteen ones and the closing zero: the end
        jmp commit
long_value:
        sec
        rol a
        rol tmp
long_value_bit:
        jsr getbit
        rol a
        rol tmp
        bcc long_value_bit
        bcs long_count          ; always
long_short:
        stx tmp                 ; X = 0
long_count:
        tax                     ; tmp:X = length - 1
        inx
        inc tmp
long_copy:
        lda (ptr),y
        sta (dst),y
        iny
        bne :+
        inc ptr+1
        inc dst+1
:       dex
        bne long_copy
        dec tmp
        bne long_copy
        jmp token

; Adds Y to dst and clears Y.
commit: tya
        clc
        adc dst
        sta dst
        bcc :+
        inc dst+1
:       ldy #0
        rts

; The next flag bit in the carry; A is kept.
getbit: asl bits
        bne refill_done
; Fetches the next flag byte after the marker went out (carry set, X = 0): bits = its low seven
; bits and a new marker, carry = its top bit; refill_keep keeps A.
refill_keep:
        pha
        jsr refill
        pla
        rts
refill: lda (src,x)
        inc src
        bne :+
        inc src+1
:       rol a
        sta bits
refill_done:
        rts

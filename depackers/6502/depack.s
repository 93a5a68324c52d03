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
; Size:      520 bytes
; Speed:     39.62 cycles per output byte over the first 16 KiB of each corpus file crunched in
;            both modes (./build/bench/m6502_bench)
; Decimal mode must be off. It trusts its input: a damaged stream makes it write anywhere;
; uncruncher is where streams get checked.
;
; How it works. Y indexes the output only: the next output byte is at depack_dst+Y, and Y stays
; below 128 between tokens (when it reaches 128 it is added to depack_dst and cleared), so a copy
; of up to 128 bytes never wraps Y and needs no page check. The stream is read through
; (depack_src,X) with X = 0 and depack_src moved on by each byte, so a match costs no stream
; bookkeeping; X is only used by copy loops that count it back to 0. A match is copied from
; ptr+Y, ptr = depack_dst - distance.
;
; The flag byte sits in `bits` with a marker bit below its unread bits: ASL moves the next flag
; into the carry, and a zero result says that the marker went out and the next flag byte must be
; fetched (ROL then puts the marker back at the bottom and the byte's first flag in the carry).
; The four flag bits of a long offset are taken in one go when the byte holds four or more of
; them, or none (then from the next flag byte); with one to three left, those are shifted down in
; one go and the rest taken from the next flag byte. Lengths 2 to 8 (codes 0, 10b, 110bb) run
; straight into an unrolled copy; longer codes count their ones with a sentinel bit in A that
; shifts down ($80 >> ones), then ROL the value bits in until the sentinel comes out. Eight ones
; or more (lengths from 257, or the end marker's sixteen) go to a slower 16-bit path, and lengths
; from 129 copy whole pages first, then the rest.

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
        bcs token_fetch         ; the first flag byte is fetched at the first token

token_fetch:
        lda (src,x)             ; the marker went out: the next flag byte
        inc src
        bne :+
        inc src+1
:       rol a
        sta bits
        bcc literal
        bcs offset

y_commit:                       ; Y is 128 or more: add it to dst
        jsr commit
        jmp token

literal:
        lda (src,x)
        inc src
        bne lit_store
        inc src+1
lit_store:
        sta (dst),y
        iny
        bpl token
        bmi y_commit

length_111:
        asl bits
        bcc copy7
        bne copy8
        jsr refill
        bcc copy7
copy8:  lda (ptr),y
        sta (dst),y
        iny
copy7:  lda (ptr),y
        sta (dst),y
        iny
copy6:  lda (ptr),y
        sta (dst),y
        iny
copy5:  lda (ptr),y
        sta (dst),y
        iny
copy4:  lda (ptr),y
        sta (dst),y
        iny
copy3:  lda (ptr),y
        sta (dst),y
        iny
copy2:  lda (ptr),y
        sta (dst),y
        iny
        lda (ptr),y
        sta (dst),y
        iny
        bmi y_commit
token:  asl bits
        bcc literal
        beq token_fetch
offset: lda (src,x)             ; the offset byte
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
length: asl bits                ; the gamma code of length - 2
        bcc copy2               ; "0"
        bne length_1
        jsr refill
        bcc copy2
length_1:
        asl bits
        bcc length_10           ; "10b": length 3 or 4
        bne length_11
        jsr refill
        bcc length_10
length_11:
        asl bits
        bcc length_110          ; "110bb": length 5 to 8
        bne gamma_far           ; "111": at least three ones
        jsr refill
        bcs gamma_far
length_110:
        asl bits
        bcc length_1100
        bne length_111
        jsr refill
        bcc length_1100
        jmp length_111
length_1100:
        asl bits
        bcc copy5
        bne copy6
        jsr refill
        bcc copy5
        bcs copy6
length_10:
        asl bits
        bcc copy3
        bne copy4
        jsr refill
        bcc copy3
        bcs copy4
gamma_far:
        jmp gamma

long_offset:                    ; A = offset byte, carry set
        asl a
        sta ptr
        lda bits
        asl a
        beq long_fetch          ; no flag bit left: all four are in the next flag byte
long_rol:
        rol a
        rol a
        rol a                   ; A = the rest, a zero (or the new marker), the top three; carry = the fourth
        sta tmp
        and #$f8
        beq long_slow           ; one to three flag bits were left
        sta bits
        lda tmp
        and #$07
long_got:                       ; A = offset bits 10..8, carry = offset bit 7
        sta tmp
        ror ptr                 ; the low byte of the offset; carry clear
        lda dst                 ; ptr = dst - offset - 1 = dst - distance
        sbc ptr
        sta ptr
        lda dst+1
        sbc tmp
        sta ptr+1
        jmp length
long_fetch:
        jsr refill
        bne long_rol            ; always (the marker is in A)
long_slow:                      ; one to three flag bits left: the marker at bit 6, 5 or 4
        lda bits
        and #$1f
        bne long_u3
        lda bits
        and #$3f
        beq long_u1
        lda bits                ; two bits left
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        sta tmp
        jsr refill
        lda tmp
        rol a
        asl bits
        jmp long_got
long_u1:
        lda bits
        asl a                   ; carry = the first bit
        lda #0
        rol a
        sta tmp
        sec
        jsr refill
        lda tmp
        rol a
        asl bits
        rol a
        asl bits
        jmp long_got
long_u3:
        lda bits
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        sta tmp
        jsr refill
        lda tmp
        jmp long_got

; Two ones or more: the sentinel $80 >> ones counts them, and falls out at eight.
gamma:  lda #$10
prefix: asl bits
        bne :+
        pha
        jsr refill
        pla
:       bcc value
        lsr a
        bne prefix
        beq long_length
value:  sec                     ; the leading 1 of length - 1
value_rol:
        rol a
        bcs value_done          ; the sentinel went out: A = length - 1
        asl bits
        bne value_rol
        pha
        jsr refill
        pla
        jmp value_rol
value_done:
        bmi long_short          ; 128..255
        adc #0                  ; carry set: A = length, 5..128
        lsr a
        tax                     ; X = pairs
        bcc copy_pairs          ; an odd length starts with one byte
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
        tya
        bpl :+
        jsr commit
:       jmp token

; Eight ones or more: the end marker, or a length of 257 to 65535, read into tmp:A.
long_length:                    ; A = 0
        sta tmp
        lda #$80                ; the sentinel again, for the ones beyond eight
long_prefix:
        jsr getbit
        bcc long_value
        lsr a
        bcc long_prefix
        jsr getbit              ; sixteen ones and the closing zero: the end
        jmp commit
long_value:
        sec                     ; a 16-bit sentinel, and the leading 1
        rol a
        rol tmp
long_value_bit:
        jsr getbit
        rol a
        rol tmp
        bcc long_value_bit
        bcs long_count
long_short:
        stx tmp
long_count:                     ; tmp:A = length - 1, 128..65534: whole pages, then the rest
        clc
        adc #1
        bcc :+
        inc tmp
:       pha
        jsr commit_both         ; Y = 0
        ldx tmp
        beq long_rest
long_page:
        lda (ptr),y
        sta (dst),y
        iny
        bne long_page
        inc ptr+1
        inc dst+1
        dex
        bne long_page
long_rest:
        pla
        tax
        beq long_done
long_byte:
        lda (ptr),y
        sta (dst),y
        iny
        dex
        bne long_byte
long_done:
        tya
        bpl :+
        jsr commit
:       jmp token

; Adds Y to ptr and dst (commit: to dst) and clears Y; at the end marker it returns from depack.
commit_both:
        tya
        clc
        adc ptr
        sta ptr
        bcc commit
        inc ptr+1
commit: tya
        clc
        adc dst
        sta dst
        bcc :+
        inc dst+1
:       ldy #0
        rts

; The next flag bit in the carry, A kept.
getbit: asl bits
        bne refill_done
refill_keep:
        pha
        jsr refill
        pla
        rts
; Fetches the next flag byte after the marker went out (carry set, X = 0): bits = its low seven
; bits and a new marker, carry = its top bit, A = bits.
refill: lda (src,x)
        inc src
        bne :+
        inc src+1
:       rol a
        sta bits
refill_done:
        rts

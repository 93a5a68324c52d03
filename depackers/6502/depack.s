; depack.s - crunched stream depacker for the 6502 (ca65 syntax), speed first
; SPDX-License-Identifier: Zlib
;
; Expands one stream (docs/FORMAT.md) from depack_src to depack_dst and returns at its end marker.
;   Call:     store the stream's address in depack_src and the output's in depack_dst, JSR depack.
;             Decimal mode must be off (as cc65 programs keep it).
;   Returns:  depack_src = one past the stream's last byte (also when the end marker's closing zero
;             bit sits alone in a last flag byte, so streams stored back to back can be chained);
;             depack_dst = one past the last byte written. A, X, Y and the flags are changed.
;   Zero page: 8 bytes, segment ZEROPAGE: depack_src, depack_dst (exported), bits, tmp, pg, endlo.
;   Stack:    4 bytes, the return address included (a call that fetches a flag byte).
;   Other RAM: none, but the code modifies itself: the output page in two stores, the copy's source
;             address and its end index are operands inside the code, so it must run from RAM.
;   Size:     333 bytes.
;   Speed:    43.20 cycles per output byte over the first 16 KiB of each corpus file, crunched in
;             both modes (59.82 on the slowest, plain text); measured by ./build/bench/m6502_bench.
; It trusts its input: a damaged stream can write anywhere. uncruncher is where streams get checked.
;
; How it works. X is the low byte of the output address and the output page is kept in the
; operands of the stores (sta page*256,x), so a literal costs a load, a store and an INX. Y indexes
; the stream from a pointer whose low byte is held at 0, so a stream byte costs INY and a load, and
; a page is crossed only when Y wraps. The flag byte is kept complemented in `bits` with a marker
; bit below the unread bits: ASL moves the next flag into the carry, and a zero result says that
; the marker went out and the next flag byte must be fetched. A match sets the copy's source
; operand to page*256 - distance, so that the same X indexes both sides, and its end index to
; X + length; a copy that crosses the output page ends at X = 0, moves every page operand on and
; goes on. Copies run front to back, so a distance shorter than the length repeats a pattern.
; A gamma prefix of sixteen ones is the end marker (only offset byte 0 can carry it in a valid
; stream, so the prefix width alone decides).

        .export depack
        .exportzp depack_src, depack_dst

        .segment "ZEROPAGE"
depack_src: .res 2
depack_dst: .res 2
bits:   .res 1
tmp:    .res 1
pg:     .res 1
endlo:  .res 1

src = depack_src
dst = depack_dst

        .segment "CODE"
depack:
        ldy src
        bne :+
        dec src+1
:       dey
        lda #0
        sta src
        ldx dst
        lda dst+1
        sta lst+2
        sta mst+2
        lda #$80
        sta bits
        bne top

refill0:
        iny
        bne :+
        inc src+1
:       lda (src),y
        eor #$ff
        rol a
        sta bits
        bcs lit
        bcc match

litw:   inc src+1
        bne litr
matw:   inc src+1
        bne matr
litpage:
        jsr incpage
        jmp top

long:   eor #$ff
        asl a
        sta mld+1
        lda #$1f
lbits:  asl bits
        bne :+
        jsr refilla
:       rol a
        bpl lbits
        adc dst+1
        sta mld+2
        asl bits
        bne :+
        jsr refill
:       ror mld+1
        jmp gamma

lit:    iny
        beq litw
litr:   lda (src),y
lst:    sta $ff00,x
        inx
        beq litpage
top:    asl bits
        beq refill0
        bcs lit
match:  iny
        beq matw
matr:   lda (src),y
        bmi long
        eor #$ff
        sta mld+1
        lda dst+1
        sbc #0
        sta mld+2
gamma:  asl bits
        bne :+
        jsr refill
:       bcs len2
        stx dst
        ldx #1
gpre:   asl bits
        bne :+
        jsr refill
:       bcs gval
        inx
        bne gpre
gval:   cpx #8
        bcs big
        lda #$fe
gvl:    asl bits
        bne :+
        jsr refilla
:       rol a
        dex
        bne gvl
        eor #$ff
        sec
        adc dst
        ldx dst
        jmp setend
len2:   txa
        adc #1
setend: sta mend+1
        bcs cross
copy:
mld:    lda $ffff,x
mst:    sta $ff00,x
        inx
mend:   cpx #0
        bne copy
        txa
        bne top
        jsr incpage
        dec pg
        bne copy
        lda endlo
        sta mend+1
        bne copy
        jmp top

cross:  sta endlo
        lda #1
        sta pg
cross2: lda #0
        sta mend+1
        beq copy

big:    cpx #16
        beq done
        lda #$ff
        sta pg
        lda #$fe
bvl:    asl bits
        bne :+
        jsr refilla
:       rol a
        rol pg
        dex
        bne bvl
        eor #$ff
        sec
        adc dst
        sta endlo
        lda pg
        eor #$ff
        adc #0
        sta pg
        ldx dst
        lda pg
        bne cross2
        lda endlo
        clc
        jmp setend

done:   iny
        sty src
        bne :+
        inc src+1
:       rts

incpage:
        inc lst+2
        inc mst+2
        inc mld+2
        inc dst+1
        rts

refilla:
        sta tmp
        iny
        bne :+
        inc src+1
:       lda (src),y
        eor #$ff
        rol a
        sta bits
        lda tmp
        rts
refill: iny
        bne :+
        inc src+1
:       lda (src),y
        eor #$ff
        rol a
        sta bits
        rts

; depack.s - crunched stream depacker for the 6502 (ca65), speed first
;
; prototype v1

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
        jsr refill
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
        jsr refill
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

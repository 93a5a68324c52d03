; depack_small - decodes a crunched stream on the Z80 in as few bytes as it can.
; SPDX-License-Identifier: Zlib
;
; Entry:    depack_small
; In:       HL = first byte of the stream, DE = first byte of the output
; Out:      HL = one past the stream's last byte, DE = one past the last byte written
; Changes:  AF BC DE HL
; Stack:    38 bytes
; Reads:    2 bytes past the stream's end
; Size:     78 bytes
; Speed:    to be measured
;
; Trusts its input: a damaged stream can make it write anywhere. uncruncher checks streams.

match:  ld c,(hl)
        inc hl
        ld b,0
        rl c
        jr nc,short
        ld b,$10
long:   add a,a
        call z,refill
        rl b
        jr nc,long
        srl b
short:  rr c
        push de
        ex de,hl
        sbc hl,bc
        ex de,hl
        ld bc,1
        call gamma
        ex (sp),hl
        ex de,hl
        inc bc
        ldir
        pop hl
        db $01
depack_small:
        ld a,$80
token:  add a,a
        call z,refill
        jr c,match
        ldi
        jr token
gamma:  add a,a
        call z,refill
        ret nc
        call gamma
        add a,a
        call z,refill
        rl c
        rl b
        ret nc
        pop af
        pop de
        dec hl
        dec hl
        ret
refill: ld a,(hl)
        inc hl
        rla
        ret

; depack_small - decodes a crunched stream on the Z80 in as few bytes as it can.
; SPDX-License-Identifier: Zlib
;
; Entry:    depack_small
; In:       HL = first byte of the stream, DE = first byte of the output
; Out:      HL = one past the stream's last byte, DE = one past the last byte written
; Changes:  AF BC DE HL
; Stack:    38 bytes
; Reads:    2 bytes past the stream's end
; Size:     77 bytes
; Speed:    to be measured
;
; Trusts its input: a damaged stream can make it write anywhere. uncruncher checks streams.

depack_small: ld a,$80
        db $01
literal: ldi
token:  add a,a
        call z,refill
        jr nc,literal
        ld bc,1
        push de
        ld e,(hl)
        inc hl
        ld d,b
        rl e
        jr nc,short
        ld d,$10
long:   add a,a
        call z,refill
        rl d
        jr nc,long
        srl d
short:  rr e
        call gamma
        ex (sp),hl
        push hl
        scf
        sbc hl,de
        pop de
        inc bc
        ldir
        pop hl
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

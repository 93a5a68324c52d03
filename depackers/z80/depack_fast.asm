; depack_fast - decodes a crunched stream on the Z80 in as few T-states per output byte as it can.
; SPDX-License-Identifier: Zlib
;
; Entry:    depack_fast
; In:       HL = first byte of the stream, DE = first byte of the output
; Out:      HL = one past the stream's last byte, DE = one past the last byte written
; Changes:  AF BC DE HL
; Stack:    2 bytes below the return address
; Reads:    0 bytes past the stream's end
; Size:     199 bytes, position independent (relative jumps only, no self-modifying code)
; Speed:    51.6 T-states per output byte over the target test set, 55.9 over its files, 80.9
;           on the slowest (plrabn12.txt); printed by bench/z80_bench (build/bench/z80_bench)
;
; Trusts its input: a damaged stream can make it write anywhere. uncruncher checks streams.
;
; The flag byte lives in A with a marker bit below the unread flags: ADD A,A gives the next
; flag in carry and leaves zero exactly when the marker itself came out, which is the moment to
; fetch the next flag byte (RLA shifts carry back in as the new marker). Where the code
; branches on a flag, zero is tested only after a one came out, since the marker is a one.
; Every place that reads a flag has its own fetch, so no read pays for a call or a counter.
; During a match the stream pointer waits on the stack while HL walks the source; the length
; code is decoded by branching straight into runs of LDI, and only lengths of 9 and more go
; through a loop and LDIR.
; The entry is not the first byte but 68 bytes in: the end of the LDI run comes first, so that a
; match falls through into the next token's flags, and the code ahead of it is only jumped to.

; Next flag byte inside the length code, with the stream pointer on the stack. ADC A,A
; takes in the marker like RLA and also clears Z, so a stub may return to its flag test. The
; two busiest branch on their bit themselves instead.
fast_len_flags1:
        pop bc
        ld a,(bc)
        inc bc
        push bc
        adc a,a
        jr nc,fast_copy2
        jr fast_len_one1
fast_len_flags2:
        pop bc
        ld a,(bc)
        inc bc
        push bc
        adc a,a
        jr nc,fast_len_last
        jr fast_len_one2
fast_len_flags3:
        pop bc
        ld a,(bc)
        inc bc
        push bc
        adc a,a
        jr fast_len_bit3
fast_len_flags5:
        pop bc
        ld a,(bc)
        inc bc
        push bc
        adc a,a
        jr fast_len_bit5
fast_len_flags4:                ; falls into the flag read it serves, whose ADC A,A takes
        pop bc                  ; in the marker (carry) here and nothing on the way in,
        ld a,(bc)               ; which is a JR NC
        inc bc
        push bc
fast_len_k2:                    ; 110xy: length 5 to 8
        adc a,a
fast_len_bit4:
        jr nc,fast_copy5
        jr z,fast_len_flags4
        ldi
        ldi
fast_copy5:
        ldi
        ldi
fast_len_last:                  ; the last bit of a length 3 to 8 adds one byte
        add a,a
fast_len_bit5:
        jr nc,fast_copy3
        jr z,fast_len_flags5
        ldi
fast_copy3:
        ldi
fast_copy2:                     ; copies run front to back, so short distances repeat
        ldi
fast_copy1:
        ldi
fast_copied:                    ; back to the stream, and straight on to the next token
        pop hl
        add a,a
        jr nc,fast_literal_second
        jr nz,fast_match
        ; The marker came out: on to the next flag byte, past the entry's SCF, which
        ; leaves the carry (the marker) as it is.

depack_fast:
        scf                     ; an empty flag register: the first read fetches a byte
fast_token_flags:               ; a token's flag needed the next flag byte
        ld a,(hl)
        inc hl
        rla
        jr c,fast_match
fast_literal:                   ; flag 0: a literal byte; the loop is unrolled once
        ldi
fast_token:
        add a,a
        jr c,fast_not_literal
fast_literal_second:
        ldi
        add a,a
        jr nc,fast_literal
fast_not_literal:
        jr z,fast_token_flags

fast_match:                     ; flag 1 (carry still set): the offset byte
        ld c,(hl)
        inc hl
        ld b,0
        ; RL C tests bit 7, the long form, and puts the carry (1) in bit 0. A short offset
        ; goes straight to the RR C below, which restores it and sets the carry again.
        rl c
        jr nc,fast_far4
        ; Long form: four flags above the offset byte's low seven bits. The first three
        ; gather in B, the last replaces bit 7 of C through the RR C, which again leaves
        ; the carry set for the subtraction below.
        add a,a
        jr z,fast_far_flags1
fast_far1:
        rl b
        add a,a
        jr z,fast_far_flags2
fast_far2:
        rl b
        add a,a
        jr z,fast_far_flags3
fast_far3:
        rl b
        add a,a
        jr z,fast_far_flags4
fast_far4:
        rr c

fast_source:                    ; BC = distance - 1 and carry set: HL = DE - BC - 1
        push hl
        ld h,d
        ld l,e
        sbc hl,bc
        ; The length code: k ones, a zero, k bits of the length - 1. Lengths up to 8 branch
        ; into the LDI run above at the point that copies just enough; nothing is written
        ; before the first zero of the code, so the end marker (sixteen ones) writes nothing.
        add a,a
fast_len_bit1:
        jr nc,fast_copy2        ; 0: length 2
        jr z,fast_len_flags1
fast_len_one1:
        add a,a
fast_len_bit2:
        jr nc,fast_len_last     ; 10x: length 3 or 4
        jr z,fast_len_flags2
fast_len_one2:
        add a,a
fast_len_bit3:
        jr nc,fast_len_k2       ; 110xy: length 5 to 8
        jr z,fast_len_flags3

; Length 9 and more (and the end marker). The stream comes back into HL, the source goes to
; the stack. No counter: a marker bit in BC moves one place down for every further one of the
; code, and the value is then shifted in above it until the marker drops out into carry after
; exactly as many bits as the code holds, the leading one included.
        ex (sp),hl
        ld bc,$1000             ; three ones read: the marker at bit 12
fast_len_ones:
        add a,a
fast_len_one_test:
        jr nc,fast_len_value
        jr z,fast_len_ones_flags
        srl b
        rr c
        jr nc,fast_len_ones
        ; Sixteen ones: the end marker. Its closing zero may start a flag byte of its own,
        ; which is then only stepped over.
        pop bc                  ; drop the source
        add a,a
        ret nz
        inc hl
        ret
fast_len_ones_flags:
        ld a,(hl)
        inc hl
        adc a,a
        jr fast_len_one_test
fast_len_value:
        scf                     ; the leading one of the value
fast_len_value_bit:
        rl c
        rl b
        jr c,fast_long_copy
        add a,a
        jr nz,fast_len_value_bit
        ld a,(hl)
        inc hl
        adc a,a
        jr fast_len_value_bit
fast_long_copy:                 ; BC = length - 1: LDIR that many, LDI the last one
        ex (sp),hl
        ldir
        jr fast_copy1

fast_far_flags1:                ; next flag byte while reading a far offset's flags
        ld a,(hl)
        inc hl
        rla
        jr fast_far1
fast_far_flags2:
        ld a,(hl)
        inc hl
        rla
        jr fast_far2
fast_far_flags3:
        ld a,(hl)
        inc hl
        rla
        jr fast_far3
fast_far_flags4:
        ld a,(hl)
        inc hl
        rla
        jr fast_far4

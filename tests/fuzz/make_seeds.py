#!/usr/bin/env python3
# make_seeds - regenerates the hand-made part of the fuzz seed corpus (crafted and malformed streams).
# SPDX-License-Identifier: Zlib
#
# Usage: make_seeds.py CRUNCHER. Writes corpus/decode/* and corpus/round_trip/* next to this
# script; the crunched seeds come from the given cruncher program, run in a temporary folder. The
# excerpts come from the corpus: $CRUNCH_CORPUS_DIR, or ../shared/corpus beside the source tree.
import os
import random
import shutil
import subprocess
import sys
import tempfile


class StreamBuilder:
    """Flag bits and data bytes in token order, each flag byte reserved where its first bit falls."""

    def __init__(self):
        self.out = bytearray()
        self.flag_at = -1
        self.bits = 8

    def bit(self, b):
        if self.bits == 8:
            self.flag_at = len(self.out)
            self.out.append(0)
            self.bits = 0
        if b:
            self.out[self.flag_at] |= 0x80 >> self.bits
        self.bits += 1

    def byte(self, v):
        self.out.append(v)

    def gamma(self, v):
        m = v + 1
        k = m.bit_length() - 1
        for _ in range(k):
            self.bit(1)
        self.bit(0)
        for i in range(k - 1, -1, -1):
            self.bit((m >> i) & 1)

    def literal(self, v):
        self.bit(0)
        self.byte(v)

    def match(self, distance, length):
        n = distance - 1
        self.bit(1)
        if n > 127:
            self.byte((n & 0x7F) | 0x80)
            for mask in (8, 4, 2, 1):
                self.bit((n >> 7) & mask)
        else:
            self.byte(n)
        self.gamma(length - 2)

    def end(self):
        self.bit(1)
        self.byte(0)
        for _ in range(16):
            self.bit(1)
        self.bit(0)
        return bytes(self.out)


def stream(build):
    s = StreamBuilder()
    build(s)
    return s.end()


def literals(s, text):
    for v in text:
        s.literal(v)


def crafted_streams():
    def long_repeat(s):
        s.literal(0x41)
        s.match(1, 65535)
        s.match(1, 65535)

    def far_matches(s):
        literals(s, bytes(range(256)) * 8)
        s.match(129, 5)
        s.match(2046, 300)
        s.match(2048, 2)  # the widest distance a reader accepts

    def long_form_offset_zero(s):
        s.literal(0x5A)
        s.bit(1)
        s.byte(0x80)
        for _ in range(4):
            s.bit(0)
        s.gamma(7)  # a distance-1 match of 9 bytes, no end test

    def end_at_65536(s):
        s.literal(0x42)
        s.bit(1)
        s.byte(0)
        s.gamma(65534)  # fifteen one-bits and value bits: length 65536 ends the stream

    streams = {
        "worked-empty": bytes.fromhex("FF00FF80"),
        "worked-a": bytes.fromhex("7F6100FFC0"),
        "worked-abc": bytes.fromhex("1F61626300FFF0"),
        "worked-aaaa": bytes.fromhex("67610000FFFC"),
        "worked-abcabcabcabc": bytes.fromhex("1E616263021F00FFF0"),
        "repeat-65535-twice": stream(long_repeat),
        "matches-129-2046-2048": stream(far_matches),
        "long-form-offset-zero": stream(long_form_offset_zero),
        "end-marker-length-65536": stream(end_at_65536),
    }
    abc = streams["worked-abcabcabcabc"]
    malformed = {
        "bad-truncated-abc": streams["worked-abc"][:-1],
        "bad-truncated-pattern": abc[:5],
        "bad-distance-before-start": stream(lambda s: (s.literal(0x61), s.match(3, 2))),
        "bad-repeat-before-output": stream(lambda s: s.match(1, 4)),
        "bad-all-zero": bytes(64),
        "bad-all-ff": b"\xff" * 64,
        # Valid in itself, but expands to 6.5 MB: past the decode fuzzer's output limit.
        "bad-repeat-flood": stream(lambda s: (s.literal(0x43), [s.match(1, 65535) for _ in range(100)])),
        "bad-gamma-prefix-too-long": bytes.fromhex("FF61") + b"\xff" * 8,
        "trailing-bytes-after-end": streams["worked-a"] + b"\x12\x34\x56",
    }
    streams.update(malformed)
    return streams


def round_trip_inputs():
    rng = random.Random(1)
    return {
        "text": b"the quick brown fox jumps over the lazy dog; " * 20,
        "run": b"\x00" * 3000,
        "short-period": b"abcab" * 400,
        "random": bytes(rng.randrange(256) for _ in range(2000)),
        "repeat-at-2046": bytes(rng.randrange(256) for _ in range(2046)) * 2,
        "repeat-at-2047": bytes(rng.randrange(256) for _ in range(2047)) * 2,
        "empty": b"",
        "one-byte": b"x",
    }


def repeated_round_trip_inputs():
    """Seeds of repeated_round_trip_fuzzer: a size step, a 24-bit change step, then the pattern."""
    rng = random.Random(15)

    def seed(size_step, change_every, pattern):
        return bytes([size_step]) + change_every.to_bytes(3, "big") + pattern

    def pattern(n):
        return bytes(rng.randrange(256) for _ in range(n))

    return {
        "period-200": seed(12, 0, pattern(200)),  # 256 KiB
        "period-256-every-70000": seed(19, 70000, pattern(256)),
        "period-63": seed(4, 0, pattern(63)),
        "period-2046": seed(19, 0, pattern(2046)),
        "period-2047": seed(4, 0, pattern(2047)),
        "one-byte-every-70000": seed(19, 70000, b"\0"),
        "period-3": seed(8, 0, b"abc"),
        "text": seed(10, 30000, b"the quick brown fox jumps over the lazy dog; " * 3),
    }


def crunched(cruncher, inputs):
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, data in inputs.items():
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            subprocess.run([cruncher, path], check=True, stdout=subprocess.DEVNULL)
            with open(path + ".pck", "rb") as f:
                results["crunched-" + name] = f.read()
    return results


def write_all(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    inputs = round_trip_inputs()
    corpus_text = {}
    # The same folder as the build's CRUNCH_CORPUS_DIR; the excerpt seeds cannot be made without it.
    shared = os.environ.get("CRUNCH_CORPUS_DIR") or os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "corpus"))
    if not os.path.isdir(shared):
        sys.exit("make_seeds: no corpus at %s (set CRUNCH_CORPUS_DIR): the excerpt seeds come from it" % shared)
    for name in ("alice29.txt", "fireworks.jpeg", "geo.protodata"):
        with open(os.path.join(shared, name), "rb") as f:
            corpus_text["excerpt-" + name] = f.read(4096)
    inputs.update(corpus_text)
    decode = crafted_streams()
    decode.update(crunched(sys.argv[1], inputs))
    write_all(os.path.join(here, "corpus", "decode"), decode)
    write_all(os.path.join(here, "corpus", "round_trip"), inputs)
    write_all(os.path.join(here, "corpus", "repeated_round_trip"), repeated_round_trip_inputs())


if __name__ == "__main__":
    main()

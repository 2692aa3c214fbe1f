#!/usr/bin/env python3
"""Decodes an 8-bit RGBA PNG with zlib alone and compares its pixels.

  png_check.py FILE RAW   exit 0 when FILE is a well-formed PNG (signature,
                          IHDR, one IDAT, IEND, every CRC right) whose pixels
                          equal the bytes of RAW (R, G, B, A, rows top-down)
"""
import struct
import sys
import zlib


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail(f"bad CRC in {kind!r}")
        yield kind, body
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height):
    stride = width * 4
    out = bytearray()
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        row = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            predictor = [0, left, up, (left + up) // 2, paeth(left, up, upper_left)][kind]
            row[i] = (row[i] + predictor) & 0xFF
        out += row
        previous = row
    if pos != len(raw):
        fail("extra bytes after the last row")
    return bytes(out)


def main():
    data = open(sys.argv[1], "rb").read()
    expected = open(sys.argv[2], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    found = list(chunks(data))
    kinds = [kind for kind, _ in found]
    if kinds != [b"IHDR", b"IDAT", b"IEND"]:
        fail(f"unexpected chunks {kinds}")
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", found[0][1])
    if (depth, colour, compression, filtering, interlace) != (8, 6, 0, 0, 0):
        fail("not 8-bit RGBA without interlace")
    pixels = unfilter(zlib.decompress(found[1][1]), width, height)
    if pixels != expected:
        fail("pixels differ")
    return 0


if __name__ == "__main__":
    sys.exit(main())

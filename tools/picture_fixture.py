#!/usr/bin/python3
"""Regenerates tests/data/image/picture.png, a small picture that import
tests choose in place of a ticket file: a 16 x 16 RGB PNG written with
Python's zlib, with the NULs of its chunk lengths and pixel rows among its
first bytes, as any PNG has.

Run from the repository root: tools/picture_fixture.py
"""
import struct
import zlib

WIDTH, HEIGHT = 16, 16


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(
    b"\0" + bytes(value for x in range(WIDTH) for value in (x * 16, y * 16, 128)) for y in range(HEIGHT)
)
png = (
    b"\x89PNG\r\n\x1a\n"
    + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(rows, 9))
    + chunk(b"IEND", b"")
)
with open("tests/data/image/picture.png", "wb") as out:
    out.write(png)

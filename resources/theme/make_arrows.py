#!/usr/bin/env python3
"""Writes the drop-down arrows of the window's theme: down-arrow.png and down-arrow-disabled.png.

A triangle pointing down, 20 x 12 pixels (drawn at 10 x 6, so sharp up to 200 % scaling), in the
theme's scroll-handle grey and its disabled-border grey.
Usage: python3 make_arrows.py [output-folder]
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 20, 12
SUPERSAMPLE = 8
COLOURS = {"down-arrow.png": (0x5F, 0x66, 0x6C), "down-arrow-disabled.png": (0xC4, 0xC8, 0xCB)}


def coverage(x, y):
    inside = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            px = (x + (sx + 0.5) / SUPERSAMPLE) / WIDTH
            py = (y + (sy + 0.5) / SUPERSAMPLE) / HEIGHT
            inside += abs(px - 0.5) * 2 <= 1 - py  # wide at the top, a point at the bottom
    return inside / SUPERSAMPLE**2


def png(colour):
    rows = b""
    for y in range(HEIGHT):
        rows += b"\0" + b"".join(bytes(colour) + bytes([round(255 * coverage(x, y))]) for x in range(WIDTH))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
for name, colour in COLOURS.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(png(colour))

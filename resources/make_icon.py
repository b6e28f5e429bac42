#!/usr/bin/env python3
"""Writes Sorrel.ico: a white shield with a keyhole on a blue rounded square, 16 to 64 pixels.

Plain 32-bit DIB entries (with their AND masks), which every ICO reader understands.
Usage: python3 make_icon.py [output.ico]
"""
import math
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
SUPERSAMPLE = 4
BLUE = (0x1F, 0x6A, 0xA5)
LIGHT_BLUE = (0x3B, 0x8E, 0xD0)
WHITE = (0xFF, 0xFF, 0xFF)


def inside_rounded_square(x, y, radius):
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_shield(x, y):
    # Flat top with rounded shoulders, sides that curve into a point at the bottom.
    if y < 0.2 or y > 0.86:
        return False
    if y < 0.55:
        half = 0.3
    else:
        t = (y - 0.55) / 0.31
        half = 0.3 * math.cos(t * math.pi / 2)
    return abs(x - 0.5) <= half


def inside_keyhole(x, y):
    if (x - 0.5) ** 2 + (y - 0.44) ** 2 <= 0.075 ** 2:
        return True
    return 0.44 <= y <= 0.66 and abs(x - 0.5) <= 0.03 + (y - 0.44) * 0.12


def colour_at(x, y):
    """RGBA of one sample, coordinates from 0 to 1."""
    if not inside_rounded_square(x, y, 0.2):
        return (0, 0, 0, 0)
    if inside_shield(x, y):
        return (*BLUE, 255) if inside_keyhole(x, y) else (*WHITE, 255)
    mix = y
    return tuple(round(LIGHT_BLUE[i] * (1 - mix) + BLUE[i] * mix) for i in range(3)) + (255,)


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) / size
                    y = (py + (sy + 0.5) / SUPERSAMPLE) / size
                    r, g, b, a = colour_at(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = acc[3] / n
            if acc[3]:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(body) + bytes(mask)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "Sorrel.ico"
    images = [dib(size) for size in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(out, "wb") as handle:
        handle.write(data + b"".join(images))


if __name__ == "__main__":
    main()

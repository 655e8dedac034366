#!/usr/bin/env python3
"""Draws the window icon, vantorix-icon.ico: a blue rounded square with a white V
over an orange dot, at 16, 32, 48 and 256 pixels (PNG images inside the ICO)."""
import math
import struct
import sys
import zlib

BLUE = (0x47, 0x72, 0xB3)
ORANGE = (0xE8, 0x7D, 0x0D)
WHITE = (0xFF, 0xFF, 0xFF)


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def shade(x, y):
    """Colour and coverage of one point of the unit square."""
    radius = 0.18
    cx, cy = min(max(x, radius), 1 - radius), min(max(y, radius), 1 - radius)
    if math.hypot(x - cx, y - cy) > radius:
        return (0, 0, 0), 0.0
    v = min(distance_to_segment(x, y, 0.24, 0.22, 0.5, 0.8),
            distance_to_segment(x, y, 0.76, 0.22, 0.5, 0.8))
    if v < 0.075:
        return WHITE, 1.0
    if math.hypot(x - 0.5, y - 0.36) < 0.1:
        return ORANGE, 1.0
    return BLUE, 1.0


def image(size):
    samples = 4
    rows = []
    for row in range(size):
        line = bytearray([0])
        for column in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    colour, cover = shade((column + (sx + 0.5) / samples) / size,
                                          (row + (sy + 0.5) / samples) / size)
                    r += colour[0] * cover
                    g += colour[1] * cover
                    b += colour[2] * cover
                    a += cover
            n = samples * samples
            line += bytes([int(r / a) if a else 0, int(g / a) if a else 0,
                           int(b / a) if a else 0, int(255 * a / n)])
        rows.append(bytes(line))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "vantorix-icon.ico", "wb") as out:
        out.write(ico([16, 32, 48, 256]))

#!/usr/bin/env python3
"""Draws the program's icon: a blue rounded square with a white V over an orange
dot. Given a name ending in .ico it writes the Windows icon (16, 32, 48 and
256 px); given one ending in .icns, the macOS icon (16 to 1024 px, with the
Retina pairs). Each picture is a PNG drawn for its own size, its edges smoothed
by each pixel's distance to the shapes, so that a 1024 px image takes seconds,
not minutes."""
import math
import struct
import sys
import zlib

BLUE = (0x47, 0x72, 0xB3)
ORANGE = (0xE8, 0x7D, 0x0D)
WHITE = (0xFF, 0xFF, 0xFF)

CORNER = 0.18
STROKE = 0.075
DOT = (0.5, 0.36, 0.1)
V_LEFT = (0.24, 0.22, 0.5, 0.8)
V_RIGHT = (0.76, 0.22, 0.5, 0.8)


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def rounded_square(x, y):
    """Signed distance to the unit square with rounded corners (negative inside)."""
    qx = abs(x - 0.5) - (0.5 - CORNER)
    qy = abs(y - 0.5) - (0.5 - CORNER)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - CORNER


def coverage(signed_distance, size):
    """How much of a pixel a shape covers, from the distance at its centre."""
    return min(1.0, max(0.0, 0.5 - signed_distance * size))


def mix(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def image(size, margin=0.0):
    """One picture, size pixels square; margin is the empty border on each side,
    as a share of the size."""
    drawn = size * (1 - 2 * margin)
    rows = []
    for row in range(size):
        y = ((row + 0.5) / size - margin) / (1 - 2 * margin)
        line = bytearray([0])
        for column in range(size):
            x = ((column + 0.5) / size - margin) / (1 - 2 * margin)
            alpha = coverage(rounded_square(x, y), drawn)
            if alpha == 0.0:
                line += b"\0\0\0\0"
                continue
            dot = coverage(math.hypot(x - DOT[0], y - DOT[1]) - DOT[2], drawn)
            v = coverage(min(distance_to_segment(x, y, *V_LEFT),
                             distance_to_segment(x, y, *V_RIGHT)) - STROKE, drawn)
            colour = mix(mix(BLUE, ORANGE, dot), WHITE, v)
            line += bytes([round(c) for c in colour] + [round(255 * alpha)])
        rows.append(bytes(line))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico():
    sizes = [16, 32, 48, 256]
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


# The PNG entries of an .icns file: type and pixel size. ic11 to ic14 are the
# Retina (@2x) images of the 16, 32, 128 and 256 point icons; ic10 is 512@2x.
# A Mac icon leaves a border around its square (100 of 1024 px on each side),
# so that it stands as large as its neighbours in the Dock and the Finder.
ICNS_MARGIN = 100 / 1024
ICNS_ENTRIES = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
                (b"ic09", 512), (b"ic10", 1024), (b"ic11", 32), (b"ic12", 64), (b"ic13", 256),
                (b"ic14", 512)]


def icns():
    drawn = {size: image(size, ICNS_MARGIN) for size in sorted({size for _, size in ICNS_ENTRIES})}
    body = b"".join(kind + struct.pack(">I", 8 + len(drawn[size])) + drawn[size]
                    for kind, size in ICNS_ENTRIES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "vantorix-icon.ico"
    if target.endswith(".icns"):
        data = icns()
    elif target.endswith(".ico"):
        data = ico()
    else:
        sys.exit(f"{target}: the name must end in .ico or .icns")
    with open(target, "wb") as out:
        out.write(data)

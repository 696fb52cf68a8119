#!/usr/bin/env python3
"""Renders logo.svg's shapes into the PNG icons of the host (no SVG renderer needed).

The geometry below mirrors logo.svg on its 512-unit canvas; run this after changing either.
"""
import struct
import zlib
from pathlib import Path

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
TOP_LEFT = (0x4F, 0x46, 0xE5)
BOTTOM_RIGHT = (0x7C, 0x3A, 0xED)
WHITE = (255, 255, 255)
BARS = [(112, 272, 72, 128), (220, 208, 72, 192), (328, 144, 72, 256)]
SPARK = (150, 150, 34)


def in_rounded_rect(x, y, left, top, width, height, radius):
    if not (left <= x <= left + width and top <= y <= top + height):
        return False
    cx = min(max(x, left + radius), left + width - radius)
    cy = min(max(y, top + radius), top + height - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def sample(x, y):
    """Colour and opacity of the logo at a point of the 512-unit canvas."""
    if not in_rounded_rect(x, y, 0, 0, 512, 512, 112):
        return (0, 0, 0), 0.0
    if (x - SPARK[0]) ** 2 + (y - SPARK[1]) ** 2 <= SPARK[2] ** 2 or any(
        in_rounded_rect(x, y, left, top, w, h, 20) for left, top, w, h in BARS
    ):
        return WHITE, 1.0
    t = (x + y) / 1024
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP_LEFT, BOTTOM_RIGHT)), 1.0


def render(size):
    samples = 4 if size <= 64 else 2
    scale = 512 / size
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            red = green = blue = alpha = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    colour, opacity = sample((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale)
                    red += colour[0] * opacity
                    green += colour[1] * opacity
                    blue += colour[2] * opacity
                    alpha += opacity
            if alpha:
                row += bytes([round(red / alpha), round(green / alpha), round(blue / alpha)])
            else:
                row += bytes(3)
            row.append(round(255 * alpha / samples ** 2))
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent
    for size in SIZES:
        (folder / f"{size}x{size}.png").write_bytes(render(size))

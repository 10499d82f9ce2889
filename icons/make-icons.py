#!/usr/bin/env python3
"""Draws the app's icon (a rounded square in the brand green, #0EA56F, with a white V) at every packaged size.

Run once; the outputs are committed. Standard library only.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

TOP = (0x12, 0xB8, 0x7C)
BOTTOM = (0x0E, 0xA5, 0x6F)


def coverage(x, y):
    """Returns (alpha of the square, alpha of the V) at a point of the unit square."""
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    inside = math.hypot(x - cx, y - cy) <= r
    if not inside:
        return 0.0, 0.0
    # The V: its strokes meeting at the bottom centre.
    def seg(px, py, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (ax + t * dx), py - (ay + t * dy))
    d = min(seg(x, y, 0.28, 0.27, 0.5, 0.74), seg(x, y, 0.72, 0.27, 0.5, 0.74))
    return 1.0, 1.0 if d <= 0.075 else 0.0


def render(size):
    samples = 4 if size <= 256 else 2
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            a_sum = v_sum = 0.0
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / size
                    y = (j + (sj + 0.5) / samples) / size
                    a, v = coverage(x, y)
                    a_sum += a
                    v_sum += v
            n = samples * samples
            a = a_sum / n
            v = v_sum / n
            t = j / max(1, size - 1)
            base = [TOP[k] + (BOTTOM[k] - TOP[k]) * t for k in range(3)]
            # White V over the gradient; v is a share of the covered area.
            mix = v / a if a > 0 else 0.0
            rgb = [round(base[k] * (1 - mix) + 255 * mix) for k in range(3)]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


def icns(images):
    body = b""
    for kind, blob in images:
        body += kind + struct.pack(">I", len(blob) + 8) + blob
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    pngs = {s: png(s, render(s)) for s in (32, 128, 256, 512)}
    (out / "32x32.png").write_bytes(pngs[32])
    (out / "128x128.png").write_bytes(pngs[128])
    (out / "128x128@2x.png").write_bytes(pngs[256])
    (out / "icon.png").write_bytes(pngs[512])
    (out / "icon.ico").write_bytes(ico([(32, pngs[32]), (128, pngs[128]), (256, pngs[256])]))
    (out / "icon.icns").write_bytes(icns([(b"ic07", pngs[128]), (b"ic08", pngs[256]), (b"ic09", pngs[512])]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the game's icon, a traffic light showing green on a green tile, as an SVG and as PNGs
of the usual theme sizes (data/icons/). The same shapes feed both, so they always agree.
Run it again after changing a shape:  python3 scripts/make-icon.py"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256]

# Shapes in a 256 x 256 box, painted in order: (kind, geometry, RGBA colour).
SHAPES = [
    ("rrect", (8, 8, 248, 248, 48), (0x1E, 0x6B, 0x3A, 255)),     # the tile
    ("rrect", (8, 176, 248, 212, 0), (0x3A, 0x3F, 0x44, 255)),    # the street across it
    ("rrect", (40, 190, 72, 198, 0), (0xEE, 0xEE, 0xEE, 255)),    # lane marks
    ("rrect", (112, 190, 144, 198, 0), (0xEE, 0xEE, 0xEE, 255)),
    ("rrect", (184, 190, 216, 198, 0), (0xEE, 0xEE, 0xEE, 255)),
    ("rrect", (86, 24, 170, 170, 26), (0x1C, 0x22, 0x26, 255)),   # the light's housing
    ("circle", (128, 56, 20), (0x6B, 0x1E, 0x1E, 255)),          # red, off
    ("circle", (128, 98, 20), (0x6B, 0x55, 0x1E, 255)),          # amber, off
    ("circle", (128, 140, 27), (0x3D, 0xFF, 0x6E, 90)),          # green's glow
    ("circle", (128, 140, 20), (0x3D, 0xFF, 0x6E, 255)),         # green, on
]
# Everything is clipped to the rounded tile (in_tile() below, the clip path in the SVG).


def inside(kind, g, x, y):
    if kind == "circle":
        cx, cy, r = g
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    x0, y0, x1, y1, r = g
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    qx = min(max(x, x0 + r), x1 - r)
    qy = min(max(y, y0 + r), y1 - r)
    return (x - qx) ** 2 + (y - qy) ** 2 <= r * r


def in_tile(x, y):
    return inside(*SHAPES[0][:2], x, y)


def render(size, samples=4):
    rows = []
    scale = 256.0 / size
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    r = g = b = a = 0.0
                    if in_tile(x, y):
                        for kind, geom, (cr, cg, cb, ca) in SHAPES:
                            if inside(kind, geom, x, y):
                                t = ca / 255.0
                                r, g, b = r + (cr - r) * t, g + (cg - g) * t, b + (cb - b) * t
                                a = 1.0
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(int(round(c / acc[3])) for c in acc[:3])
            else:
                row += b"\0\0\0"
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             '  <title>Green Wave</title>',
             '  <defs><clipPath id="tile"><rect x="8" y="8" width="240" height="240" rx="48"/></clipPath></defs>',
             '  <g clip-path="url(#tile)">']
    for kind, g, (r, gg, b, a) in SHAPES:
        fill = f'fill="#{r:02X}{gg:02X}{b:02X}"' + (f' fill-opacity="{a / 255:.3f}"' if a < 255 else "")
        if kind == "circle":
            parts.append(f'    <circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" {fill}/>')
        else:
            x0, y0, x1, y1, rad = g
            rx = f' rx="{rad}"' if rad else ""
            parts.append(f'    <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"{rx} {fill}/>')
    parts += ["  </g>", "</svg>", ""]
    with open(path, "w") as f:
        f.write("\n".join(parts))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_svg(os.path.join(OUT, "greenwave.svg"))
    for size in SIZES:
        write_png(os.path.join(OUT, f"greenwave-{size}.png"), size, render(size))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a tiny TrueType font (a few box-shaped glyphs and one composite) for the font fuzz
target's seed corpus: fuzz/corpus/font/tiny.ttf. Small enough for short fuzz runs, complete
enough that every table the rasteriser reads is present."""
import struct
import sys


def box(x0, y0, x1, y1):
    # One contour of four on-curve points, coordinates as 16-bit deltas.
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    out = struct.pack(">hhhhh", 1, x0, y0, x1, y1) + struct.pack(">H", 3) + struct.pack(">H", 0)
    out += bytes([1] * 4)
    px = py = 0
    xs = ys = b""
    for x, y in pts:
        xs += struct.pack(">h", x - px)
        ys += struct.pack(">h", y - py)
        px, py = x, y
    return out + xs + ys


def composite(parts):
    out = struct.pack(">hhhhh", -1, 0, 0, 600, 700)
    for i, (glyph, dx, dy) in enumerate(parts):
        flags = 0x0001 | 0x0002 | (0x0020 if i + 1 < len(parts) else 0)  # words, xy values, more
        out += struct.pack(">HHhh", flags, glyph, dx, dy)
    return out


glyphs = [b"", box(50, 0, 550, 700), box(100, 0, 500, 500), composite([(1, 0, 0), (2, 20, 0)])]
glyphs = [g + b"\0" * (len(g) % 2) for g in glyphs]
glyf = b"".join(glyphs)
loca_offsets = [0]
for g in glyphs:
    loca_offsets.append(loca_offsets[-1] + len(g))
loca = b"".join(struct.pack(">H", o // 2) for o in loca_offsets)
n = len(glyphs)

head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                   0, 0, 600, 700, 0, 8, 2, 0, 0)
hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0,
                   0, 0, 0, 0, 0, n)
hmtx = b"".join(struct.pack(">Hh", 600, 0) for _ in range(n))
maxp = struct.pack(">IH", 0x00005000, n)

# Format 4: 'A'..'C' map to glyphs 1..3 by delta; 'a' through the glyph id array; the end segment.
segs = [(0x41, 0x43, 1 - 0x41, 0), (0x61, 0x61, 0, 1), (0xFFFF, 0xFFFF, 1, 0)]
seg = len(segs)
sr = 2 * (1 << (seg.bit_length() - 1))
es = seg.bit_length() - 1
ends = b"".join(struct.pack(">H", s[1]) for s in segs)
starts = b"".join(struct.pack(">H", s[0]) for s in segs)
deltas = b"".join(struct.pack(">h", s[2]) for s in segs)
# idRangeOffset of segment 1 points at the glyph id array just after the offsets.
ros = struct.pack(">HHH", 0, 2 * (seg - 1), 0)
ids = struct.pack(">H", 2)
body = struct.pack(">HHHH", 2 * seg, sr, es, 2 * seg - sr) + ends + b"\0\0" + starts + deltas + ros + ids
sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
cmap = struct.pack(">HH", 0, 1) + struct.pack(">HHI", 3, 1, 12) + sub

tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"loca": loca, b"maxp": maxp}
tags = sorted(tables)
offset = 12 + 16 * len(tags)
directory = b""
data = b""
for tag in tags:
    t = tables[tag]
    directory += tag + struct.pack(">III", 0, offset + len(data), len(t))
    data += t + b"\0" * ((4 - len(t) % 4) % 4)
font = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, 64) + directory + data
out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/font/tiny.ttf"
with open(out, "wb") as f:
    f.write(font)

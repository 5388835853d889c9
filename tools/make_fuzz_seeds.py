#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from small pictures made here with Pillow."""
import io
import os
import random
import sys

from PIL import Image

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")
random.seed(7)


def picture(w, h, mode):
    img = Image.new("RGB", (w, h))
    img.putdata([((x * 40) % 256, (y * 50) % 256, (x * y * 3 + random.randrange(8)) % 256)
                 for y in range(h) for x in range(w)])
    return img if mode == "RGB" else img.quantize(256)


def gif_bytes(img):
    b = io.BytesIO()
    img.save(b, "GIF")
    return b.getvalue()


def lzw_stream(gif):
    """The sub-block data of the first image of a GIF, after its minimum code size byte."""
    d = gif
    i = 13
    if d[10] & 0x80:
        i += 3 * (2 << (d[10] & 7))
    while d[i] != 0x2C:
        i += 2
        while d[i]:
            i += d[i] + 1
        i += 1
    i += 10
    if d[i - 1] & 0x80:
        i += 3 * (2 << (d[i - 1] & 7))
    j = i + 1
    out = bytearray()
    while d[j]:
        out += d[j:j + d[j] + 1]
        j += d[j] + 1
    return d[i], bytes(out + b"\0")


def put(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    with open(os.path.join(root, target, name), "wb") as f:
        f.write(data)


sizes = [(6, 5), (16, 16), (40, 3)]
for n, (w, h) in enumerate(sizes):
    img = picture(w, h, "RGB")
    for compression, tag in ((None, "raw"), ("tga_rle", "rle")):
        b = io.BytesIO()
        img.save(b, "TGA", compression=compression)
        put("tga", f"{tag}{n}.tga", b.getvalue())
    q = img.quantize(256, dither=Image.Dither.NONE)
    # The reader takes only 8-bit code streams: give the palette 256 entries.
    q.putpalette((q.getpalette() + [0] * 768)[:768])
    g = gif_bytes(q)
    put("gif", f"img{n}.gif", g)
    size, stream = lzw_stream(g)
    if size == 8:
        put("lzw", f"seed{n}", bytes([w - 1, h - 1]) + stream)
    for fmt, kw in (("PNG", {}), ("JPEG", {"quality": 80})):
        b = io.BytesIO()
        img.save(b, fmt, **kw)
        put(fmt.lower(), f"img{n}.{fmt.lower()}", b.getvalue())
print("seeds written under", os.path.normpath(root), file=sys.stderr)

# Mesh files: the default 2x2 mesh at 320x200, and a 3x4 mesh with moved points.
import struct


def mesh_file(w, h, rows, cols, points):
    return struct.pack("<4h", w, h, rows, cols) + b"".join(struct.pack("<4h", *p) for p in points)


put("mesh_file", "default.msh", mesh_file(320, 200, 2, 2,
    [(0, 0, 0, 0), (319, 0, 319, 0), (0, 199, 0, 199), (319, 199, 319, 199)]))
xs, ys = [0, 100, 200, 319], [0, 90, 199]
put("mesh_file", "moved.msh", mesh_file(320, 200, 3, 4,
    [(x + (5 if 0 < x < 319 and 0 < y < 199 else 0), y, x, y) for y in ys for x in xs]))

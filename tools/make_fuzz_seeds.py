#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from small pictures made here with Pillow.

Beyond a few pictures of each format: every PNG colour type at every bit depth it allows, plain
and interlaced, with and without a transparency chunk (written here byte by byte, since no
encoder at hand writes every depth); JPEG grey, colour (4:4:4 and 4:2:0), CMYK, baseline and
progressive, Huffman and arithmetic-coded; scripts, command lines, settings, font files, and the loader's inputs (a working
size and a format before a picture's bytes). The pictures are tiny, so that a mutated seed
costs the fuzzer little.
"""
import io
import os
import random
import struct
import subprocess
import sys
import zlib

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

# Mesh files: the default 2x2 mesh at 320x200, and a 3x4 mesh with moved points.


def mesh_file(w, h, rows, cols, points):
    return struct.pack("<4h", w, h, rows, cols) + b"".join(struct.pack("<4h", *p) for p in points)


put("mesh_file", "default.msh", mesh_file(320, 200, 2, 2,
    [(0, 0, 0, 0), (319, 0, 319, 0), (0, 199, 0, 199), (319, 199, 319, 199)]))
xs, ys = [0, 100, 200, 319], [0, 90, 199]
put("mesh_file", "moved.msh", mesh_file(320, 200, 3, 4,
    [(x + (5 if 0 < x < 319 and 0 < y < 199 else 0), y, x, y) for y in ys for x in xs]))


# PNG: every colour type and depth; odd sides reach every interlacing pass and partial bytes.
PW, PH = 7, 5  # odd sides reach every pass of the interlacing and partial bytes of every depth
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def sample(x, y, c, depth):
    most = (1 << depth) - 1
    return (x * 37 + y * 91 + c * 53) % (most + 1)


def row_bytes(xs, y, channels, depth):
    bits = []
    for x in xs:
        for c in range(channels):
            v = sample(x, y, c, depth)
            bits.append((v, depth))
    out = bytearray()
    if depth >= 8:
        for v, d in bits:
            out += v.to_bytes(d // 8, 'big')
        return bytes(out)
    acc, n = 0, 0
    for v, d in bits:
        acc = (acc << d) | v
        n += d
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def png(colour, depth, interlace, transparency):
    channels = CHANNELS[colour]
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, PW, dx))
        if not xs:
            continue
        for y in range(y0, PH, dy):
            # Filters 0 to 4 in turn: the decoder's every filter runs.
            raw.append(y % 5 if depth >= 8 else 0)
            raw += row_bytes(xs, y, channels, depth)
    body = chunk(b'IHDR', struct.pack('>IIBBBBB', PW, PH, depth, colour, 0, 0, interlace))
    if colour == 3:
        entries = 1 << depth
        body += chunk(b'PLTE', bytes((i * 47 + c * 80) % 256 for i in range(entries)
                                     for c in range(3)))
        if transparency:
            body += chunk(b'tRNS', bytes((i * 60) % 256 for i in range(entries)))
    elif transparency and colour == 0:
        body += chunk(b'tRNS', struct.pack('>H', 1))
    elif transparency and colour == 2:
        body += chunk(b'tRNS', struct.pack('>HHH', 1, 2, 3))
    body += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    return b'\x89PNG\r\n\x1a\n' + body + chunk(b'IEND', b'')


for colour, depths in DEPTHS.items():
    for depth in depths:
        for interlace in (0, 1):
            for transparency in ((False, True) if colour in (0, 2, 3) else (False,)):
                name = f"c{colour}_d{depth}{'_i' if interlace else ''}{'_t' if transparency else ''}.png"
                put("png", name, png(colour, depth, interlace, transparency))

# JPEG: grey, colour at two subsamplings, CMYK (refused, but read up to there), progressive.
photo = Image.new("RGB", (17, 9))
photo.putdata([((x * 15) % 256, (y * 28) % 256, (x * y * 7) % 256) for y in range(9) for x in range(17)])
for name, image, options in (
        ("grey.jpg", photo.convert("L"), {}),
        ("grey_progressive.jpg", photo.convert("L"), {"progressive": True}),
        ("colour_444.jpg", photo, {"subsampling": 0}),
        ("colour_420.jpg", photo, {"subsampling": 2}),
        ("colour_420_progressive.jpg", photo, {"subsampling": 2, "progressive": True}),
        ("colour_optimised.jpg", photo, {"optimize": True}),
        ("cmyk.jpg", photo.convert("CMYK"), {}),
        ("cmyk_progressive.jpg", photo.convert("CMYK"), {"progressive": True})):
    b = io.BytesIO()
    image.save(b, "JPEG", quality=80, **options)
    put("jpeg", name, b.getvalue())
# Arithmetic coding, which Pillow does not write: libjpeg-turbo's cjpeg (libjpeg-turbo-progs).
photo.save(os.path.join(root, "photo.ppm"))
for name, flags in (("arith.jpg", []), ("arith_progressive.jpg", ["-progressive"]),
                    ("arith_444_restart.jpg", ["-sample", "1x1", "-restart", "1"]),
                    ("arith_grey_progressive.jpg", ["-grayscale", "-progressive"])):
    coded = subprocess.run(["cjpeg", "-arithmetic"] + flags + [os.path.join(root, "photo.ppm")],
                           check=True, stdout=subprocess.PIPE).stdout
    put("jpeg", name, coded)
os.remove(os.path.join(root, "photo.ppm"))

# Scripts: every action, the README's render, numbers at and past their ranges.
put("script", "every_action.txt", b"move 320 240\nmovepx 5 6\npress left\npress right\n"
    b"press both\nrelease\nclick 10 20\nclick 30 40 right\nkey Enter\nkey Esc\nkey Ctrl+Z\n"
    b"key Shift+Left\nkey F1\ntype Ab 1\nwait 9\nwheel up\nshot out.png\n# comment\n")
put("script", "kivo_quit.txt", b"click 30 384\nwait 20\nclick 100 384\nkey y\n")
put("script", "ranges.txt", b"move 32767 -32767\nwait 1573040\nclick 4294967326 384\n")

# Command lines: the words split at NUL, every option, and values of our own options.
put("command_line", "every_option", b"\0".join(
    b"FACE.TGA CAT.TGA /RX 320 /RY 200 /N 5 /FPS 30 /K /MP4 /GIF /W /F /C /R /NORLE /T /S /SF "
    b"/P 4 /640 /800 /1024 /640-16".split()))
put("command_line", "values", b"\0".join(b"a.gif b.png /O . /PFX ab /M x.msh /n abc".split()))

# Settings: the first byte picks the setting (in the target's order), the rest is its value.
for name, pick, value in (("ticks", 1, b"1573039"), ("threads", 2, b"256"), ("bank", 6, b"32"),
                          ("vesa", 7, b"101, 103,105")):
    put("setting", name, bytes([pick]) + value)

# Font files: the program's own and a tiny one.
with open(os.path.join(root, "..", "..", "fonts", "MODERN.FON"), "rb") as f:
    put("font_file", "MODERN.FON", f.read())
put("font_file", "tiny.fon",
    b"TARVIK-FONT 1\ntypeface modern\ncell 10 10\nglyph 65 10 0,0 10,10;5,0 5,10\nend 1\n")

# The loader: working width and height (0: the picture's own), the format (TGA, GIF, PNG,
# JPEG), then a picture, at its own size, shrunk and enlarged.
for index, (fmt, names) in enumerate((
        ("tga", ["raw1.tga", "rle1.tga", "raw0.tga"]), ("gif", ["img1.gif", "img0.gif"]),
        ("png", ["c2_d8.png", "c6_d16_i.png", "c3_d4_t.png", "c0_d1_i.png", "img1.png"]),
        ("jpeg", ["colour_420.jpg", "grey_progressive.jpg", "img1.jpeg"]))):
    for name in names:
        with open(os.path.join(root, fmt, name), "rb") as f:
            data = f.read()
        for tag, w, h in (("own", 0, 0), ("small", 3, 2), ("large", 40, 30)):
            put("picture_loader", f"{fmt}_{name}_{tag}", bytes([w, h, index]) + data)

# Frames read back for the FLI: the count (1..3) and the working size, then the frame files
# cut evenly, raw and run-length, with and without an identification field.
def frame_tga(w, h, rle=False, ident=0, seed=0):
    head = bytes([ident, 0, 10 if rle else 2]) + bytes(9) + struct.pack("<HHBB", w, h, 24, 0)
    rows = [[bytes([(x * 37 + y * 11 + seed * 50) & 0xFF, (x * 8) & 0xFF, (y * 16 + seed) & 0xFF])
             if (x // 3 + y) % 5 else bytes(3) for x in range(w)] for y in range(h)]
    body = b""
    for r in rows:
        if not rle:
            body += b"".join(r)
            continue
        x = 0
        while x < w:
            n = 1
            while x + n < w and n < 128 and r[x + n] == r[x]:
                n += 1
            if n > 1:
                body += bytes([0x80 | (n - 1)]) + r[x]
            else:
                while x + n < w and n < 128 and r[x + n] != r[x + n - 1]:
                    n += 1
                body += bytes([n - 1]) + b"".join(r[x:x + n])
            x += n
    return head + b"I" * ident + body


def work_size(w, h):
    return bytes([(w - 1) & 0xFF, (h - 1) & 0xFF, ((w - 1) >> 8 & 1) | ((h - 1) >> 8 & 1) << 1])


put("fli_frames", "one_raw_16x8", bytes([0]) + work_size(16, 8) + frame_tga(16, 8))
put("fli_frames", "two_rle_12x6",
    bytes([1]) + work_size(12, 6) + frame_tga(12, 6, True) + frame_tga(12, 6, True, seed=1))
put("fli_frames", "three_mixed_id", bytes([2]) + work_size(10, 4) + frame_tga(10, 4, False, 5) +
    frame_tga(10, 4, True, 0, 2) + frame_tga(10, 4, False, 0, 3))
flat = b"".join(bytes([0x80 | 63, (y * 3) & 0xFF, k * 50, 255 - y]) for y in range(200)
                for k in range(5))
put("fli_frames", "one_rle_320x200",
    bytes([0]) + work_size(320, 200) + bytes([0, 0, 10]) + bytes(9) +
    struct.pack("<HHBB", 320, 200, 24, 0) + flat)

# Directory listings: meshes or pictures and the scroll (byte 0), which names are directories
# (byte 1), then names split at "/": cases, hidden names, bytes that are not UTF-8, control
# characters, a name of 254 bytes.
put("dir_listing", "meshes", b"\x00\x05" + b"/".join(
    [b"Sub", b"FACE.MSH", b"other", b"face.msh", b".hidden.msh", b"a.b.MsH", b"x.tga"]))
put("dir_listing", "pictures", b"\x07\x02" + b"/".join(
    [b"B.TGA", b"dir.png", b"a.jpeg", b"C.gif", b"zz.JPG", b"note.txt", b".x.png"]))
put("dir_listing", "odd_bytes", b"\x01\x09" + b"/".join(
    [b"\xff\xfe.tga", b"caf\xc3\xa9", b"\x1b[31m.png", b"tab\there.msh", b"L" * 250 + b".TGA",
     b"\x80\x81\x82"]))

# Environment values that name places: the state directory (byte 0 even: XDG_STATE_HOME and
# HOME split at NUL, and how each is set) and the console font file (byte 0 odd: its bytes).
for name, how, values in (("xdg_absolute", 1, b"state\0home"), ("home_only", 2 | 4, b"x\0me/dir"),
                          ("neither", 0, b"relative\0also"), ("file_in_the_way", 1 | 16, b"f/state\0"),
                          ("long_component", 1, b"a" * 300 + b"/b\0")):
    put("environment", name, bytes([how << 1]) + values)
psf1 = bytes([0x36, 0x04, 0x02, 8]) + bytes((i * 7) & 0xFF for i in range(256 * 8)) + b"".join(
    struct.pack("<H", i) + b"\xff\xff" for i in range(256))
put("environment", "psf1_table", bytes([1]) + psf1)
put("environment", "psf1_gzip", bytes([1]) + zlib.compress(psf1, 9, wbits=31))
psf2 = struct.pack("<IIIIIIII", 0x864AB572, 0, 32, 1, 16, 4, 4, 8) + bytes(
    (i * 13) & 0xFF for i in range(64)) + b"".join(
    c.encode() + b"\xfex\xff" for c in ("A", "?", "\u00e9", "z"))
put("environment", "psf2_table", bytes([1]) + psf2)
print("seeds written under", os.path.normpath(root), file=sys.stderr)

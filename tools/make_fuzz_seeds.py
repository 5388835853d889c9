#!/usr/bin/env python3
"""Writes the PNG and JPEG seeds of the fuzz targets into fuzz/corpus.

Every PNG colour type at every bit depth it allows, plain and interlaced, with and without a
transparency chunk; JPEG grey, colour (4:4:4 and 4:2:0), CMYK, baseline and progressive. The
pictures are tiny, so that a mutated seed costs the fuzzer little. Needs Pillow for the JPEGs;
the PNGs are written here byte by byte, since no encoder at hand writes every depth.
    tools/make_fuzz_seeds.py [OUT_DIR]   (default fuzz/corpus)
"""
import io
import os
import struct
import sys
import zlib

W, H = 7, 5  # odd sides reach every pass of the interlacing and partial bytes of every depth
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
        xs = list(range(x0, W, dx))
        if not xs:
            continue
        for y in range(y0, H, dy):
            # Filters 0 to 4 in turn: the decoder's every filter runs.
            raw.append(y % 5 if depth >= 8 else 0)
            raw += row_bytes(xs, y, channels, depth)
    body = chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, depth, colour, 0, 0, interlace))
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'fuzz/corpus'
    os.makedirs(os.path.join(out, 'png'), exist_ok=True)
    os.makedirs(os.path.join(out, 'jpeg'), exist_ok=True)
    for colour, depths in DEPTHS.items():
        for depth in depths:
            for interlace in (0, 1):
                kinds = (False, True) if colour in (0, 2, 3) else (False,)
                for transparency in kinds:
                    name = f'c{colour}_d{depth}{"_i" if interlace else ""}' \
                           f'{"_t" if transparency else ""}.png'
                    with open(os.path.join(out, 'png', name), 'wb') as f:
                        f.write(png(colour, depth, interlace, transparency))
    from PIL import Image
    picture = Image.new('RGB', (17, 9))
    picture.putdata([((x * 15) % 256, (y * 28) % 256, (x * y * 7) % 256)
                     for y in range(9) for x in range(17)])
    jpegs = {
        'grey.jpg': (picture.convert('L'), {}),
        'grey_progressive.jpg': (picture.convert('L'), {'progressive': True}),
        'colour_444.jpg': (picture, {'subsampling': 0}),
        'colour_420.jpg': (picture, {'subsampling': 2}),
        'colour_420_progressive.jpg': (picture, {'subsampling': 2, 'progressive': True}),
        'colour_optimised.jpg': (picture, {'optimize': True}),
        'cmyk.jpg': (picture.convert('CMYK'), {}),
        'cmyk_progressive.jpg': (picture.convert('CMYK'), {'progressive': True}),
    }
    for name, (image, options) in jpegs.items():
        data = io.BytesIO()
        image.save(data, 'JPEG', quality=80, **options)
        with open(os.path.join(out, 'jpeg', name), 'wb') as f:
            f.write(data.getvalue())


if __name__ == '__main__':
    main()

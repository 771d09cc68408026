#!/usr/bin/env python3
"""Writes the image fixtures of test_image into data/. Run once; the files are committed.

Formats that ImageMagick writes come from ImageMagick; the rest (palette with partial
transparency, 16-bit grey, APNG, Farbfeld, QOI, Radiance HDR) are written here byte by byte.
Every fixture shows the same 4 x 3 pattern (or its grey or opaque form), so the test can
compare each decoded file with one expected table."""
import os, struct, subprocess, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data")

PATTERN = [  # RGBA, row by row
    (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255),
    (0, 0, 0, 255), (255, 255, 0, 255), (0, 255, 255, 128), (0, 0, 0, 0),
    (128, 128, 128, 255), (255, 0, 255, 255), (64, 32, 16, 255), (16, 32, 64, 255),
]
W, H = 4, 3
GREYS = [0, 85, 170, 255]  # a 4 x 1 grey ramp


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, extra=b""):
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
            + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def rgba_rows(pixels):
    return [bytes(v for p in pixels[y * W:(y + 1) * W] for v in p) for y in range(H)]


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def magick(source, target, *options):
    sources = [os.path.join(OUT, s) for s in source.split()]
    prefix, _, name = target.rpartition(":")
    target = (prefix + ":" if prefix else "") + os.path.join(OUT, name)
    subprocess.run(["convert", *sources, *options, target], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("pattern.png", png(W, H, 8, 6, rgba_rows(PATTERN)))
    opaque = [(r, g, b, 255) for r, g, b, _ in PATTERN]
    write("opaque.png", png(W, H, 8, 6, rgba_rows(opaque)))
    write("grey.png", png(4, 1, 8, 0, [bytes(GREYS)]))
    write("bits.png", png(4, 1, 8, 0, [bytes([0, 255, 0, 255])]))
    write("white.png", png(W, H, 8, 6, [bytes([255] * 4 * W)] * H))
    # For formats with on-off transparency only: the half-transparent pixel made opaque.
    binary = [(r, g, b, 255 if a == 128 else a) for r, g, b, a in PATTERN]
    write("binary.png", png(W, H, 8, 6, rgba_rows(binary)))
    checker = [bytes([0, 255, 0, 255]), bytes([255, 0, 255, 0])] * 2
    write("checker.png", png(4, 4, 8, 0, checker))

    # 16-bit RGBA: every 8-bit value v stored as v * 257.
    write("pattern16.png", png(W, H, 16, 6, [b"".join(struct.pack(">H", v * 257) for p in PATTERN[y * W:(y + 1) * W] for v in p) for y in range(H)]))
    write("grey16.png", png(4, 1, 16, 0, [b"".join(struct.pack(">H", g * 257) for g in GREYS)]))

    # Palette with partial transparency in tRNS.
    palette = list(dict.fromkeys(PATTERN))
    plte = b"".join(bytes(p[:3]) for p in palette)
    trns = bytes(p[3] for p in palette)
    rows = [bytes(palette.index(p) for p in PATTERN[y * W:(y + 1) * W]) for y in range(H)]
    write("palette.png", png(W, H, 8, 3, rows, chunk(b"PLTE", plte) + chunk(b"tRNS", trns)))

    # APNG: the default image is the first frame; the second frame is all white.
    white = bytes([255] * 4 * W)
    actl = chunk(b"acTL", struct.pack(">II", 2, 0))
    def fctl(seq):
        return chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, W, H, 0, 0, 1, 10, 0, 0))
    frame2 = zlib.compress(b"".join(b"\0" + white for _ in range(H)))
    base = png(W, H, 8, 6, rgba_rows(PATTERN))
    iend = chunk(b"IEND", b"")
    ihdr_end = 8 + 25
    apng = base[:ihdr_end] + actl + fctl(0) + base[ihdr_end:-len(iend)] + fctl(1) + chunk(b"fdAT", struct.pack(">I", 2) + frame2) + iend
    write("animated.apng", apng)

    # APNG whose default image (all white) is not part of the animation: the first frame is a
    # 2 x 2 square (red, green / blue, white) at (1, 1) of the 4 x 3 canvas.
    square = [bytes([255, 0, 0, 255, 0, 255, 0, 255]), bytes([0, 0, 255, 255, 255, 255, 255, 255])]
    square_data = zlib.compress(b"".join(b"\0" + r for r in square))
    hidden_fctl = chunk(b"fcTL", struct.pack(">IIIIIHHBB", 0, 2, 2, 1, 1, 1, 10, 0, 0))
    hidden = base[:ihdr_end] + actl + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + white for _ in range(H)))) + hidden_fctl + chunk(b"fdAT", struct.pack(">I", 1) + square_data) + iend
    write("hidden-default.apng", hidden)

    # TGA, uncompressed BGRA with the top-left origin flag.
    bgra = [bytes([b, g, r, a]) for r, g, b, a in PATTERN]
    write("pattern.tga", bytes([0, 0, 2]) + bytes(9) + struct.pack("<HHBB", W, H, 32, 0x28) + b"".join(bgra))
    # The usual bottom-left origin (rows stored bottom-up), run-length coded: one raw packet per row.
    rows_up = [b"".join(bgra[y * W:(y + 1) * W]) for y in reversed(range(H))]
    write("bottom-up-rle.tga", bytes([0, 0, 10]) + bytes(9) + struct.pack("<HHBB", W, H, 32, 0x08) + b"".join(bytes([W - 1]) + r for r in rows_up))

    # DDS blocks written by hand: one 4 x 4 block of white whose alpha runs through the codes.
    def dds(fourcc, block):
        header = struct.pack("<4sIIIIIII44sII4sIIIIIIIIII", b"DDS ", 124, 0x1007, 4, 4, 0, 0, 1, b"\0" * 44,
                             32, 0x4, fourcc, 0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0)
        return header + block
    white_colour = struct.pack("<HHI", 0xFFFF, 0x0000, 0)  # every pixel takes colour 0
    codes = sum(((i % 8) << (3 * i)) for i in range(16))  # alpha codes 0..7, twice
    write("ramp-dxt5.dds", dds(b"DXT5", bytes([255, 0]) + codes.to_bytes(6, "little") + white_colour))
    nibbles = sum((i << (4 * i)) for i in range(16))  # explicit alpha 0..15
    write("ramp-dxt3.dds", dds(b"DXT3", nibbles.to_bytes(8, "little") + white_colour))

    # ICO directories written by hand: a PNG entry, and a 24-bit bitmap whose transparency is its
    # AND mask (the binary pattern), each beside a smaller entry that must not be chosen.
    def ico(entries):
        out = struct.pack("<HHH", 0, 1, len(entries))
        offset = 6 + 16 * len(entries)
        for width, height, bits, data in entries:
            out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, bits, len(data), offset)
            offset += len(data)
        return out + b"".join(e[3] for e in entries)
    tiny = png(1, 1, 8, 6, [bytes(4)])
    write("png-entry.ico", ico([(1, 1, 32, tiny), (W, H, 32, png(W, H, 8, 6, rgba_rows(PATTERN)))]))
    colour_rows, mask_rows = [], []
    for y in reversed(range(H)):  # bitmaps are stored bottom-up
        row = b"".join(bytes([b, g, r]) for r, g, b, _ in binary[y * W:(y + 1) * W])
        colour_rows.append(row + bytes(-len(row) % 4))
        bits = sum((1 << (7 - x)) for x in range(W) if binary[y * W + x][3] == 0)
        mask_rows.append(bytes([bits, 0, 0, 0]))
    dib = struct.pack("<IiiHHIIiiII", 40, W, 2 * H, 1, 24, 0, 0, 0, 0, 0, 0) + b"".join(colour_rows) + b"".join(mask_rows)
    write("masked.ico", ico([(1, 1, 32, tiny), (W, H, 24, dib)]))

    # Farbfeld, 16-bit big-endian RGBA.
    write("pattern.ff", b"farbfeld" + struct.pack(">II", W, H) + b"".join(struct.pack(">H", v * 257) for p in PATTERN for v in p))

    # QOI with one QOI_OP_RGBA per pixel, then the end marker.
    write("pattern.qoi", b"qoif" + struct.pack(">IIBB", W, H, 4, 0) + b"".join(b"\xff" + bytes(p) for p in PATTERN) + b"\0" * 7 + b"\1")

    # Radiance HDR, flat RGBE, the opaque pattern scaled to 0..1.
    def rgbe(r, g, b):
        lin = [c / 255.0 for c in (r, g, b)]
        m = max(lin)
        if m < 1e-32:
            return b"\0\0\0\0"
        import math
        mant, exp = math.frexp(m)
        scale = mant * 256.0 / m
        return bytes([int(c * scale) for c in lin] + [exp + 128])
    write("pattern.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (H, W) + b"".join(rgbe(*p[:3]) for p in PATTERN))

    magick("opaque.png", "opaque.bmp", "-type", "TrueColor")
    magick("pattern.png", "pattern.bmp")
    magick("pattern.png", "pattern.tif")
    magick("pattern16.png", "pattern16.tiff", "-depth", "16")
    magick("pattern.png", "pattern.webp", "-define", "webp:lossless=true")
    magick("opaque.png", "opaque.jpg", "-quality", "100", "-sampling-factor", "1x1")
    magick("grey.png", "grey.jpeg", "-quality", "100", "-colorspace", "Gray")
    magick("opaque.png", "JPEG:cmyk.jfif", "-quality", "100", "-sampling-factor", "1x1", "-colorspace", "CMYK")
    magick("pattern.png", "pattern.ico")
    magick("pattern.png", "pattern.dds", "-define", "dds:compression=none")
    magick("opaque.png", "opaque.ppm")
    magick("opaque.png", "plain.ppm", "-compress", "none")
    magick("grey16.png", "grey16.pgm")
    magick("grey.png", "plain.pgm", "-compress", "none")
    magick("pattern.png", "pattern.pam")
    magick("pattern.png", "pattern.exr")
    magick("binary.png", "binary.gif")
    magick("pattern.png", "PNG32:interlaced.png", "-interlace", "PNG", "-define", "png:exclude-chunks=date,time")
    # Four times as large: ImageMagick loses rows when it interlaces a GIF of only three.
    magick("binary.png", "interlaced.gif", "-filter", "point", "-resize", "400%", "-interlace", "GIF")
    magick("opaque.png", "progressive.jpg", "-quality", "100", "-sampling-factor", "1x1", "-interlace", "JPEG")
    magick("binary.png white.png", "animated.gif")
    magick("pattern.png white.png", "animated.webp", "-define", "webp:lossless=true")
    magick("bits.png", "bits.pbm")
    magick("bits.png", "plain.pbm", "-compress", "none")
    magick("checker.png", "checker.dds", "-define", "dds:compression=dxt1")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes hostile pictures and a print file placing each into a folder (default
/tmp/hostile_pictures); run each print file with `/usr/bin/time -v build/bin/preview_bench FILE`
(add --pdf or --docx for the exports):
    scans20k.prn     a progressive 2048 x 2048 grey JPEG with 20,000 AC refinement scans, each
                     an end-of-block run over every block (16 bits for 16,384 blocks)
    scans2k.prn      a progressive 8192 x 8192 grey JPEG with 2,000 of them
    fill1.prn        a progressive 20000 x 20000 grey JPEG whose frame marker has a fill byte
                     before it (FF FF C2), in a 10 mm box
    fill3.prn        the same with three components
    grey.prn         a grey PNG of 13400 x 13400 in a 200 mm box
    grey16.prn       a 16-bit grey PNG of 6000 x 6000 in a 150 mm box
    mono6.prn        six 1-bit PNGs of 8000 x 8000, one to a page, in 190 x 270 mm boxes
    jpeg30k.prn      a baseline grey JPEG of 30000 x 30000 in a 20 mm box
    scan1000dpi.prn  a 1-bit A4 scan at 1000 dpi (8268 x 11693) in a 190 x 270 mm box
The JPEGs are written here (uniform grey: a DC difference of 0 and an end of block for every
block), the PNGs with zlib."""
import os, struct, sys, zlib

out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/hostile_pictures"
os.makedirs(out, exist_ok=True)
p = lambda name: os.path.join(out, name)

def segment(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

# The standard luminance Huffman tables (DC: category 0 is "00"; AC: end of block is "1010").
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALS = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d]
AC_VALS = bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25"
    "262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a83"
    "8485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3"
    "d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa")

# An AC table for end-of-block runs: "0" is an end of block, "10" a run of 2^14 blocks and more.
RUN_BITS = [1, 1] + [0] * 14
RUN_VALS = b"\x00\xe0"

def jpeg(width, height, components=1, progressive=False, refinements=0, fill=False, data=True):
    """A uniform grey JPEG, 1:1 sampling. Progressive: one DC scan (2 bits a block), then
    `refinements` AC refinement scans of one end-of-block run over every block of the first
    component (its blocks a multiple of 16,384). Baseline: one scan of 6 bits a block."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * components
    head = b"\xff\xd8" + segment(0xDB, b"\x00" + b"\x01" * 64)
    frame = struct.pack(">BHHB", 8, height, width, components) + b"".join(
        bytes([c + 1, 0x11, 0]) for c in range(components))
    head += (b"\xff" if fill else b"") + segment(0xC2 if progressive else 0xC0, frame)
    head += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALS))
    head += segment(0xC4, b"\x10" + bytes(AC_BITS) + AC_VALS)
    head += segment(0xC4, b"\x11" + bytes(RUN_BITS) + RUN_VALS)
    ids = b"".join(bytes([c + 1, 0x00]) for c in range(components))
    if progressive:
        body = segment(0xDA, bytes([components]) + ids + b"\x00\x00\x00")
        body += b"\x00" * ((2 * blocks + 7) // 8) if data else b""
        runs = ((width + 7) // 8) * ((height + 7) // 8) // 16384
        scan = b"\x80\x00" * runs  # "10" and 14 zero bits: a run of 16,384 blocks
        body += (segment(0xDA, b"\x01\x01\x01\x01\x3f\x10") + scan) * refinements
    else:
        body = segment(0xDA, bytes([components]) + ids + b"\x00\x3f\x00")
        if data:  # 001010 repeated: four blocks in three bytes, no 0xFF
            body += b"\x28\xa2\x8a" * (blocks // 4) + [b"", b"\x2b", b"\x28\xaf", b"\x28\xa2\xbf"][blocks % 4]
    return head + body + b"\xff\xd9"

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

def png(width, height, depth, row):
    """A grey PNG whose every row is `row` (bytes without the filter byte), each row after the
    first filtered as the one above it (all zeros)."""
    z = zlib.compressobj(9)
    data = z.compress(b"\0" + row) + b"".join(z.compress(b"\2" + bytes(len(row))) for _ in range(height - 1))
    data += z.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 0, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))

def write(name, data):
    with open(p(name), "wb") as f:
        f.write(data)

def place(name, pictures, width, height):
    """A print file placing each picture on its own page in a width x height mm box."""
    lines = [b"?BM;010;010;%03d;%03d;%s\r\n" % (width, height, p(k).encode()) for k in pictures]
    write(name, b"\x0c".join(lines))

write("scans20k.jpg", jpeg(2048, 2048, progressive=True, refinements=20000))
place("scans20k.prn", ["scans20k.jpg"], 150, 150)
write("scans2k.jpg", jpeg(8192, 8192, progressive=True, refinements=2000))
place("scans2k.prn", ["scans2k.jpg"], 150, 150)
for components in (1, 3):
    write("fill%d.jpg" % components, jpeg(20000, 20000, components, progressive=True, fill=True))
    place("fill%d.prn" % components, ["fill%d.jpg" % components], 10, 10)
write("grey.png", png(13400, 13400, 8, bytes(range(256)) * (13400 // 256) + b"\x80" * (13400 % 256)))
place("grey.prn", ["grey.png"], 200, 200)
write("grey16.png", png(6000, 6000, 16, struct.pack(">H", 0x8001) * 6000))
place("grey16.prn", ["grey16.png"], 150, 150)
for k in range(6):
    write("mono%d.png" % k, png(8000, 8000, 1, bytes([0x55 + k]) * 1000))
place("mono6.prn", ["mono%d.png" % k for k in range(6)], 190, 270)
write("jpeg30k.jpg", jpeg(30000, 30000))
place("jpeg30k.prn", ["jpeg30k.jpg"], 20, 20)
write("scan1000dpi.png", png(8268, 11693, 1, (b"\xff" * 100 + b"\x00\x0f" + b"\xff" * 932)[:1034]))
place("scan1000dpi.prn", ["scan1000dpi.png"], 190, 270)

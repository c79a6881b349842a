#!/usr/bin/env python3
"""Writes the hostile inputs of the preview's cost budgets into a folder (default /tmp/hostile):
    rtf_sizes.rtf    13,104 size and style changes in one family
    rtf_families.rtf the same over 8 families
    bm.txt           200 "BM" lines naming one 5700 x 5700 PNG (big.png)
    fg.txt           100 "FG" lines; big.list names a 32 MB data file 20 times
    picture.vdf      a 1.5 MB VDF holding one 20000 x 20000 PNG
    huge.vdf         1 GiB of zeros
    line100m.txt     one line of 100 MB
    line33m.txt      one line of 33 MB of form-feed-separated text
    formfeeds.txt    a million form feeds
    bm16.txt         8 "BM" lines naming 8 different 4000 x 4000 16-bit RGBA PNGs (rgba16_*.png)
    picture16.vdf    a VDF holding one 11300 x 11300 16-bit RGBA PNG
    jpeg3.txt        3 "BM" lines naming 3 progressive 5600 x 5600 JPEGs (progressive_*.jpg)
    bigfont.vdf      3,000 characters of a 1,638-point font at one spot
    ellipses1k.vdf   1,000 dashed ellipses of the widest pen at the coordinate limit
    ellipses100k.vdf 100,000 of them
    texts.txt        one "FG" line; texts.list names texts.dat, 1,000 texts of 1,500 characters
    fg3000.txt       3,000 "FG" lines naming 3,000 different 1000 x 1000 mm figures (fg3000/)
    headings.txt     a million "R1" headings, a thousand to a line
    headings_pages.txt a million "R1" headings, one a line, 50 a page (20,000 pages)
    longword.rtf     an RTF paragraph holding a word of 300 characters
    fg_spellings.txt 6 pages of "FG" lines whose lists (10 x 10 mm) name one 20,000-line figure
                     (fig20k.dat) 10,000 times, each time spelt differently, as are the lists
    fg_visits.txt    the same naming fig20k_fill.dat, 20,000 lines of a section never drawn
    fg_pages.txt     20,000 pages, each an "FG" line naming one list that names fig20k.dat 20 times
    pages.rtf        an RTF of a million "\\page"
    sparse_bm.txt    a "BM" line naming a 1 x 1 PNG padded sparsely to 1 TB (tiny_1t.png), then
                     four naming 16000 x 16000 pictures (big16k_*.png)
    sparse_fg.txt    8 "FG" lines naming lists of one sparse 1 GB data file each, then the four
    sparse.vdf       a 1 GiB VDF: a refused picture spread over a hole, then two 16000 x 16000
    title200.txt     200 "FG" lines naming title.list, whose title is 32 MB
    title20k.txt     20,000 of them
    names.txt        2,000 "FG" lines naming names.list: twenty data-file names of 1.6 MB
    long_lines.txt   one "FG" line; long.list names long.dat (20,000 lines across the figure)
                     20 times
    long_dashed.txt  the same with a broken pen (long_dashed.dat)
    placements.txt   one 5000 x 5000 RGBA PNG (placed.png) at its own size, then placed again
                     20,000 times at 1 x 1 mm, 50 a page
Run each with `/usr/bin/time -v build/bin/preview_bench FILE` (add --pdf or --docx for the
exports); needs ImageMagick's convert."""
import os, struct, subprocess, sys, zlib

out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/hostile"
os.makedirs(out, exist_ok=True)
p = lambda name: os.path.join(out, name)
sjis = lambda s: s.encode("cp932")

faces = ["ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "Courier New", "Arial",
         "Times New Roman", "DejaVu Sans"]
for name, families in (("rtf_sizes.rtf", 1), ("rtf_families.rtf", 8)):
    table = "".join("{\\f%d %s;}" % (i, faces[i]) for i in range(families))
    body, k = [], 0
    for style in ("", "\\b", "\\i", "\\b\\i"):
        for n in range(1, 3277):
            body.append("{\\f%d\\fs%d%s a}" % (k % families, n, style))
            k += 1
    with open(p(name), "wb") as f:
        f.write(sjis("{\\rtf1\\ansi{\\fonttbl%s}%s}" % (table, "".join(body))))

subprocess.run(["convert", "-size", "5700x5700", "xc:white", "-fill", "black", "-draw",
                "circle 2850,2850 2850,100", "-fill", "white", "-draw",
                "circle 2850,2850 2850,200", "-type", "Grayscale", "-depth", "8", p("big.png")], check=True)
with open(p("bm.txt"), "wb") as f:
    f.write(b"?BM;010;010;050;050;big.png\r\n\x0c" * 200)

data = ["荷重", "分布", "0.00, 0.00, 0.00, 0.00, 10.00, 10.00", "座標情報",
        "1, 0.000000, 0.000000", "2, 10.000000, 10.000000", "END", "線分情報", "1, 1, 2, 1",
        "END", "塗潰情報"]
with open(p("big.dat"), "wb") as f:
    f.write(sjis("\r\n".join(data) + "\r\n"))
    f.write(b"1, 0.000000, 0.000000, 1\r\n" * ((32 << 20) // 26 - 20))
    f.write(b"END\r\n")
with open(p("big.list"), "wb") as f:
    f.write(sjis("図\r\n 150           130\r\n" + (p("big.dat") + "\r\n 30            25\r\n") * 20
                 + "END\r\n"))
with open(p("fg.txt"), "wb") as f:
    f.write(("?FG;010;010;%s\r\n" % p("big.list")).encode() * 100)

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
side, z = 20000, zlib.compressobj(9)
png = [z.compress(b"\0" + b"\xff" * side * 3) for _ in range(side)]
png = b"".join(png) + z.flush()
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", png) + chunk(b"IEND", b""))
page = struct.pack("<iBiiIIi", 9, 0, 11906, 16838, 0, 1, 0)[:-4]  # A4, no text, one item
page += b"\x03" + struct.pack("<iiiiI", 1440, 1440, 1440, 1440, 0) + struct.pack("<I", 0)
with open(p("picture.vdf"), "wb") as f:
    f.write(b"MBXVDF\r\n" + struct.pack("<IIII", 1, 0, 1, 1) + struct.pack("<I", len(png)) + png
            + page + b"VEND")
with open(p("huge.vdf"), "wb") as f:
    f.truncate(1 << 30)

text = sjis("日本語のテキスト ABC 123 ")
with open(p("line100m.txt"), "wb") as f:
    f.write(text * ((100 << 20) // len(text)) + b"\r\n")
with open(p("line33m.txt"), "wb") as f:
    f.write((text + b"\x0c") * ((33 << 20) // (len(text) + 1)) + b"\r\n")
with open(p("formfeeds.txt"), "wb") as f:
    f.write(b"\x0c" * 1000000 + b"\r\n")


def png_bytes(width, height, depth, colour, rows):
    """A PNG of `height` rows: `rows` is a list of (count, row bytes without the filter byte);
    the compressor state is shared through the first run so that variants cost one pass."""
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
            + chunk(b"IDAT", rows) + chunk(b"IEND", b""))

def compressed_variants(row, count, last_rows):
    """One zlib stream per entry of last_rows: `count` copies of `row`, then that last row."""
    z = zlib.compressobj(9)
    head = [z.compress(b"\0" + row) for _ in range(count)]
    head = b"".join(head)
    out = []
    for last in last_rows:
        c = z.copy()
        out.append(head + c.compress(b"\0" + last) + c.flush())
    return out

def vdf(fonts, images, pages):
    """fonts: (name, size in 1/100 pt, flags); images: PNG bytes; pages: page bytes."""
    body = b"MBXVDF\r\n" + struct.pack("<IIII", 1, len(fonts), len(images), len(pages))
    for name, size, flags in fonts:
        units = name.encode("utf-16-le")
        body += struct.pack("<I", len(units) // 2) + units + struct.pack("<iB", size, flags)
    for image in images:
        body += struct.pack("<I", len(image)) + image
    return body + b"".join(pages) + b"VEND"

def vdf_page(text, char_x, items):
    """An A4 portrait page: its text units, their x positions and its item bytes; no tags."""
    units = text.encode("utf-16-le")
    return (struct.pack("<iBii", 9, 0, 11906, 16838) + struct.pack("<I", len(units) // 2) + units
            + b"".join(struct.pack("<i", x) for x in char_x) + struct.pack("<I", len(items))
            + b"".join(items) + struct.pack("<I", 0))

# Eight 4000 x 4000 16-bit RGBA pictures, each a different colour in its last row.
side = 4000
pixel = struct.pack(">HHHH", 0xffff, 0x8000, 0x4000, 0xffff)
streams = compressed_variants(pixel * side, side - 1,
                              [struct.pack(">HHHH", k * 8000, 0, 0, 0xffff) * side for k in range(8)])
for k, stream in enumerate(streams):
    with open(p("rgba16_%d.png" % k), "wb") as f:
        f.write(png_bytes(side, side, 16, 6, stream))
with open(p("bm16.txt"), "wb") as f:
    f.write(b"".join(b"?BM;010;010;050;050;rgba16_%d.png\r\n\x0c" % k for k in range(8)))

# A VDF with one 11300 x 11300 16-bit RGBA picture (1 GB decoded) on one page.
side = 11300
stream = compressed_variants(pixel * side, side - 1, [pixel * side])[0]
picture = struct.pack("<BiiiiI", 3, 1440, 1440, 1440, 1440, 0)
with open(p("picture16.vdf"), "wb") as f:
    f.write(vdf([], [png_bytes(side, side, 16, 6, stream)], [vdf_page("", [], [picture])]))

# Three progressive 5600 x 5600 JPEGs.
for k, colour in enumerate(("red", "green", "blue")):
    subprocess.run(["convert", "-size", "5600x5600", "gradient:white-" + colour, "-interlace",
                    "Plane", "-quality", "90", p("progressive_%d.jpg" % k)], check=True)
with open(p("jpeg3.txt"), "wb") as f:
    f.write(b"".join(b"?BM;010;010;050;050;progressive_%d.jpg\r\n\x0c" % k for k in range(3)))

# 3,000 characters of a 1,638-point font, all at one spot.
run = struct.pack("<BiiiIIHH", 0, 1440, 8000, 1440, 0, 3000, 0, 0)
with open(p("bigfont.vdf"), "wb") as f:
    f.write(vdf([("ＭＳ 明朝", 163800, 0)], [], [vdf_page("あ" * 3000, [1440] * 3000, [run])]))

# Dashed ellipses of the widest pen spanning the coordinate limit.
limit = 1 << 27
ellipse = struct.pack("<BBBiiiii", 2, 1, 0, 14400, -limit, -limit, limit, limit)
for name, count in (("ellipses1k.vdf", 1000), ("ellipses100k.vdf", 100000)):
    with open(p(name), "wb") as f:
        f.write(vdf([], [], [vdf_page("", [], [ellipse] * count)]))

# One figure of 1,000 texts of 1,500 characters.
data = ["荷重", "分布", "100.00, 100.00, 0.00, 0.00, 100.00, 100.00", "座標情報",
        "1, 0.000000, 0.000000", "2, 100.000000, 100.000000", "END", "線分情報", "1, 1, 2, 1",
        "END", "文字情報"]
texts = "".join("%s\r\n%d.000000, %d.000000, 1, 3\r\n" % ("あ" * 1500, k % 100, k % 100)
                for k in range(1000))
with open(p("texts.dat"), "wb") as f:
    f.write(sjis("\r\n".join(data) + "\r\n" + texts + "END\r\n"))
with open(p("texts.list"), "wb") as f:
    f.write(sjis("図\r\n 150           130\r\n%s\r\n 0             0\r\nEND\r\n" % p("texts.dat")))
with open(p("texts.txt"), "wb") as f:
    f.write(("?FG;010;010;%s\r\n" % p("texts.list")).encode())

# 3,000 different figures of 1000 x 1000 mm, each with its own list and data file.
os.makedirs(p("fg3000"), exist_ok=True)
lines = []
for k in range(3000):
    dat, lst = p("fg3000/%d.dat" % k), p("fg3000/%d.list" % k)
    with open(dat, "wb") as f:
        f.write(sjis("図\r\n%d\r\n1000.00, 1000.00, 0.00, -1000.00, 1000.00, 0.00\r\n座標情報\r\n"
                     "1, 0.000000, 0.000000\r\n2, 1000.000000, -1000.000000\r\nEND\r\n"
                     "線分情報\r\n1, 1, 2, 1\r\nEND\r\n" % k))
    with open(lst, "wb") as f:
        f.write(sjis("図\r\n 1000          1000\r\n%s\r\n 0             0\r\nEND\r\n" % dat))
    lines.append("?FG;010;010;%s\r\n" % lst)
with open(p("fg3000.txt"), "wb") as f:
    f.write("".join(lines).encode())

# A million headings, a thousand to a line.
with open(p("headings.txt"), "wb") as f:
    f.write((b"?R1h" * 1000 + b"\r\n") * 1000)
with open(p("headings_pages.txt"), "wb") as f:
    f.write((b"?R1h\r\n" * 49 + b"?R1h\r\n\x0c") * 20000)

# A paragraph with a word (an address) longer than a line.
word = "https://example.com/" + "".join(chr(ord("a") + k % 26) for k in range(280))
with open(p("longword.rtf"), "wb") as f:
    f.write(sjis("{\\rtf1\\ansi{\\fonttbl{\\f0 ＭＳ 明朝;}}\\f0\\fs20 前 %s 後\\par}" % word))

# One figure of 20,000 lines: 10,000 points and 9,990 lines between them.
points = "".join("%d, %d.000000, %d.000000\r\n" % (k + 1, k % 100, k // 100) for k in range(10000))
segments = "".join("%d, %d, %d, 1\r\n" % (k + 1, k + 1, k + 2) for k in range(9990))
with open(p("fig20k.dat"), "wb") as f:
    f.write(sjis("図\r\n線\r\n100.00, 100.00, 0.00, 0.00, 100.00, 100.00\r\n座標情報\r\n" + points
                 + "END\r\n線分情報\r\n" + segments + "END\r\n"))

def spelt(folder, name, k):
    """The path of folder/name spelt the k-th way: runs of slashes and "./" between its parts."""
    return p(folder) + "/" * (1 + k % 50) + "./" * (k // 50) + name

# The same lines in a section that is passed over: read and visited, never drawn.
with open(p("fig20k_fill.dat"), "wb") as f:
    f.write(sjis("図\r\n線\r\n100.00, 100.00, 0.00, 0.00, 100.00, 100.00\r\n座標情報\r\nEND\r\n塗潰情報\r\n"
                 + "1, 0.000000, 0.000000, 1\r\n" * 20000 + "END\r\n"))

# 500 lists of 20 entries on a 10 x 10 mm paper, each entry a different spelling of the data
# file; the print file names each list by its own spelling, over 6 pages.
os.makedirs(p("fgs"), exist_ok=True)
with open(p("fgs/fig.list"), "wb") as f:
    f.write(sjis("図\r\n 150           130\r\n" + "".join(
        spelt(".", "fig20k.dat", k) + "\r\n 0             0\r\n" for k in range(20)) + "END\r\n"))
for name, data in (("fg_spellings.txt", "fig20k.dat"), ("fg_visits.txt", "fig20k_fill.dat")):
    lines = []
    for k in range(500):
        lst = "fgs/%s%d.list" % (data, k)
        with open(p(lst), "wb") as f:
            f.write(sjis("図\r\n 10            10\r\n" + "".join(
                spelt(".", data, 20 * k + e) + "\r\n 0             0\r\n" for e in range(20))
                         + "END\r\n"))
        lines.append("?FG;010;010;%s\r\n" % spelt("fgs", "%s%d.list" % (data, k), k)
                     + ("\f" if k % 84 == 83 else ""))
    with open(p(name), "wb") as f:
        f.write("".join(lines).encode())

# 20,000 pages, each naming the one list of 20 entries.
with open(p("fg_pages.txt"), "wb") as f:
    f.write(("?FG;010;010;%s\r\n\f" % p("fgs/fig.list")).encode() * 20000)

# A million page breaks.
with open(p("pages.rtf"), "wb") as f:
    f.write(b"{\\rtf1\\ansi " + b"\\page" * 1000000 + b"}")


# A 1 x 1 PNG padded sparsely to 1 TB, then four 16000 x 16000 RGB pictures.
with open(p("tiny_1t.png"), "wb") as f:
    f.write(png_bytes(1, 1, 8, 2, zlib.compress(b"\0\0\0\0")))
    f.truncate(1 << 40)
side = 16000
big16k = [png_bytes(side, side, 8, 2, stream) for stream in compressed_variants(
    b"\xff\xc0\x80" * side, side - 1, [bytes([k * 60, 0, 0]) * side for k in range(4)])]
for k, png16k in enumerate(big16k):
    with open(p("big16k_%d.png" % k), "wb") as f:
        f.write(png16k)
four = b"".join(b"?BM;010;010;050;050;big16k_%d.png\r\n\x0c" % k for k in range(4))
with open(p("sparse_bm.txt"), "wb") as f:
    f.write(b"?BM;010;010;050;050;tiny_1t.png\r\n" + four)

# Eight sparse data files of 1 GB, each named by a list of its own.
lines = []
for k in range(8):
    with open(p("sparse_%d.dat" % k), "wb") as f:
        f.truncate(1 << 30)
    with open(p("sparse_%d.list" % k), "wb") as f:
        f.write(sjis("図\r\n 10            10\r\n%s\r\n 0             0\r\nEND\r\n"
                     % p("sparse_%d.dat" % k)))
    lines.append("?FG;010;010;%s\r\n" % p("sparse_%d.list" % k))
with open(p("sparse_fg.txt"), "wb") as f:
    f.write("".join(lines).encode() + four)

# A picture claiming 30000 x 30000 pixels over a hole, refused unread, then two big pictures.
head = png_bytes(30000, 30000, 8, 2, b"")[:33]
pictures = big16k[:2]
size = (1 << 30) - sum(len(x) + 4 for x in pictures) - 4096
items = [struct.pack("<BiiiiI", 3, 1440, 1440, 1440, 1440, k + 1) for k in range(2)]
with open(p("sparse.vdf"), "wb") as f:
    f.write(b"MBXVDF\r\n" + struct.pack("<IIII", 1, 0, 3, 1) + struct.pack("<I", size) + head)
    f.seek(size - len(head), 1)
    f.write(b"".join(struct.pack("<I", len(x)) + x for x in pictures)
            + vdf_page("", [], items) + b"VEND")

# A list whose title is 32 MB, named 200 and 20,000 times.
with open(p("title.list"), "wb") as f:
    f.write(b"T" * ((32 << 20) - 300) + sjis("\r\n 10            10\r\n%s\r\n 0             0\r\n"
                                              "END\r\n" % p("fig20k.dat")))
for name, count in (("title200.txt", 200), ("title20k.txt", 20000)):
    with open(p(name), "wb") as f:
        f.write(("?FG;010;010;%s\r\n" % p("title.list")).encode() * count)

# Twenty data-file names of 1.6 MB, named 2,000 times.
with open(p("names.list"), "wb") as f:
    f.write(b"T\r\n 10            10\r\n" + b"".join(
        b"/tmp/" + bytes([0x61 + k]) * 1600000 + b"\r\n 0             0\r\n" for k in range(20))
            + b"END\r\n")
with open(p("names.txt"), "wb") as f:
    f.write(("?FG;010;010;%s\r\n" % p("names.list")).encode() * 2000)

# 20,000 lines across a 150 x 130 mm figure (a solid and a broken pen), named 20 times by a list.
points = "".join("%d, %.6f, 0.000000\r\n%d, %.6f, 130.000000\r\n"
                 % (2 * k + 1, k * 0.015, 2 * k + 2, 150 - k * 0.015) for k in range(10000))
for name, style in (("long", 1), ("long_dashed", 4)):
    segments = "".join("%d, %d, %d, %d\r\n" % (k + 1, (k % 10000) * 2 + 1, (k % 10000) * 2 + 2,
                                              style) for k in range(20000))
    with open(p(name + ".dat"), "wb") as f:
        f.write(sjis("図\r\n線\r\n150.00, 130.00, 0.00, 0.00, 150.00, 130.00\r\n座標情報\r\n"
                     + points + "END\r\n線分情報\r\n" + segments + "END\r\n"))
    with open(p(name + ".list"), "wb") as f:
        f.write(sjis("図\r\n 150           130\r\n" + (p(name + ".dat") + "\r\n 0             0\r\n")
                     * 20 + "END\r\n"))
    with open(p(name + "_lines.txt" if name == "long" else name + ".txt"), "wb") as f:
        f.write(("?FG;010;010;%s\r\n" % p(name + ".list")).encode())
# One picture with an alpha channel at its own size, then placed again 20,000 times at 1 x 1 mm.
side, z = 5000, zlib.compressobj(6)
rows = b"".join(z.compress(b"\0" + b"\x80\x90\xa0\xff" * side) for _ in range(side)) + z.flush()
with open(p("placed.png"), "wb") as f:
    f.write(png_bytes(side, side, 8, 6, rows))
with open(p("placements.txt"), "wb") as f:
    f.write(("?BM;010;010;000;000;%s\r\n\f" % p("placed.png")).encode()
            + (("?BM;010;010;001;001;%s\r\n" % p("placed.png")) * 50 + "\f").encode() * 400)

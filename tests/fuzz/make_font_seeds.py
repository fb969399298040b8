#!/usr/bin/env python3
"""Writes the seed fonts of fuzz_TrueTypeFont: a few glyphs of Liberation Sans (.notdef, A, V,
the composite Aacute and its parts, f, i) with a kerning pair, once with short and once with long
glyph offsets. Run from the repository's root; needs fonts-liberation2."""
import struct
import sys

SOURCE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
OUT = "tests/fuzz/corpus/fuzz_TrueTypeFont/"


def tables_of(data):
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = data[offset:offset + length]
    return tables


def glyph_of(tables, char):
    cmap = tables[b"cmap"]
    for i in range(struct.unpack(">H", cmap[2:4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        format_ = struct.unpack(">H", cmap[offset:offset + 2])[0]
        if platform == 3 and encoding == 1 and format_ == 4:
            sub = cmap[offset:]
            segs = struct.unpack(">H", sub[6:8])[0] // 2
            ends = struct.unpack(">%dH" % segs, sub[14:14 + 2 * segs])
            base = 16 + 2 * segs
            starts = struct.unpack(">%dH" % segs, sub[base:base + 2 * segs])
            deltas = struct.unpack(">%dh" % segs, sub[base + 2 * segs:base + 4 * segs])
            ranges_at = base + 4 * segs
            ranges = struct.unpack(">%dH" % segs, sub[ranges_at:ranges_at + 2 * segs])
            for s in range(segs):
                if starts[s] <= char <= ends[s]:
                    if ranges[s] == 0:
                        return (char + deltas[s]) & 0xFFFF
                    at = ranges_at + 2 * s + ranges[s] + 2 * (char - starts[s])
                    g = struct.unpack(">H", sub[at:at + 2])[0]
                    return (g + deltas[s]) & 0xFFFF if g else 0
    sys.exit("no glyph for %r" % chr(char))


def outline(tables, glyph):
    head, loca = tables[b"head"], tables[b"loca"]
    if struct.unpack(">h", head[50:52])[0]:
        start, end = struct.unpack(">II", loca[4 * glyph:4 * glyph + 8])
    else:
        start, end = (2 * x for x in struct.unpack(">HH", loca[2 * glyph:2 * glyph + 4]))
    return tables[b"glyf"][start:end]


def components(data):
    """(offset of the glyph index, glyph index) of each component of a composite outline."""
    found, at = [], 10
    while True:
        flags, glyph = struct.unpack(">HH", data[at:at + 4])
        found.append((at + 2, glyph))
        at += 4 + (4 if flags & 1 else 2)
        at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        if not flags & 0x20:
            return found


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def font_file(tables):
    tags = sorted(tables)
    count = len(tags)
    power = 1 << (count.bit_length() - 1)
    out = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1,
                      count * 16 - power * 16)
    offset = 12 + 16 * count
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    return out + body


def cmap_for(chars):
    """A Windows Unicode cmap (format 4) with one segment a character."""
    segments = [(c, c, (g - c) & 0xFFFF) for c, g in sorted(chars.items())] + [(0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    power = 1 << (count.bit_length() - 1)
    body = struct.pack(">HHHH", 2 * count, 2 * power, power.bit_length() - 1,
                       2 * count - 2 * power)
    body += struct.pack(">%dH" % count, *(e for _, e, _ in segments)) + b"\0\0"
    body += struct.pack(">%dH" % count, *(s for s, _, _ in segments))
    body += struct.pack(">%dH" % count, *(d for _, _, d in segments))
    body += b"\0\0" * count
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def seed(source, long_offsets):
    chars = [ord(c) for c in "AV\u00c1fi"]
    old = [0] + [glyph_of(source, c) for c in chars]
    # The parts of composites come along.
    for glyph in list(old):
        data = outline(source, glyph)
        if len(data) >= 10 and struct.unpack(">h", data[0:2])[0] < 0:
            old += [g for _, g in components(data) if g not in old]
    new_of = {g: i for i, g in enumerate(old)}
    glyf, offsets = b"", []
    for glyph in old:
        data = bytearray(outline(source, glyph))
        if len(data) >= 10 and struct.unpack(">h", data[0:2])[0] < 0:
            for at, g in components(bytes(data)):
                data[at:at + 2] = struct.pack(">H", new_of[g])
        offsets.append(len(glyf))
        glyf += bytes(data) + b"\0" * (-len(data) % 4)
    offsets.append(len(glyf))
    loca = (struct.pack(">%dI" % len(offsets), *offsets) if long_offsets
            else struct.pack(">%dH" % len(offsets), *(o // 2 for o in offsets)))
    count = len(old)
    hmtx_source, metrics = source[b"hmtx"], struct.unpack(">H", source[b"hhea"][34:36])[0]
    hmtx = b"".join(hmtx_source[4 * min(g, metrics - 1):4 * min(g, metrics - 1) + 4]
                    for g in old)
    head = bytearray(source[b"head"])
    head[8:12] = b"\0\0\0\0"
    head[50:52] = struct.pack(">h", 1 if long_offsets else 0)
    hhea = bytearray(source[b"hhea"])
    hhea[34:36] = struct.pack(">H", count)
    maxp = bytearray(source[b"maxp"])
    maxp[4:6] = struct.pack(">H", count)
    post = bytearray(source[b"post"][:32])
    post[0:4] = struct.pack(">I", 0x00030000)
    name_text = "LiberationSans".encode("utf-16-be")
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 6,
                                                       len(name_text), 0) + name_text
    pairs = [(new_of[old[1]], new_of[old[2]], -152), (new_of[old[2]], new_of[old[1]], -152)]
    kern_sub = struct.pack(">HHHH", len(pairs), 12, 1, 0) + b"".join(
        struct.pack(">HHh", l, r, v) for l, r, v in sorted(pairs))
    kern = struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 6 + len(kern_sub), 1) + kern_sub
    tables = {b"head": bytes(head), b"hhea": bytes(hhea), b"maxp": bytes(maxp), b"hmtx": hmtx,
              b"loca": loca, b"glyf": glyf, b"post": bytes(post), b"name": name, b"kern": kern,
              b"OS/2": source[b"OS/2"],
              b"cmap": cmap_for({c: i + 1 for i, c in enumerate(chars)})}
    data = bytearray(font_file(tables))
    head_at = data.find(bytes(head[:8]))
    data[head_at + 8:head_at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(data)))
                                                 & 0xFFFFFFFF)
    return bytes(data)


def main():
    source = tables_of(open(SOURCE, "rb").read())
    for name, long_offsets in (("liberation-short-offsets.ttf", False),
                               ("liberation-long-offsets.ttf", True)):
        with open(OUT + name, "wb") as out:
            out.write(seed(source, long_offsets))


main()

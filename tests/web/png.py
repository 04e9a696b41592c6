"""Reads 8-bit, non-interlaced PNG files (grey, RGB, palette, with or without alpha) into RGB rows,
for comparing screenshots without a picture library."""
import struct, zlib


def read_rgb(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    at, idat, palette = 8, b"", None
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace:
        raise ValueError(path + ": only 8-bit, non-interlaced pictures are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if ctype == 2:
            rows.append(bytes(line))
        elif ctype == 6:
            rows.append(bytes(v for i, v in enumerate(line) if i % 4 != 3))
        elif ctype == 3:
            rows.append(b"".join(palette[3 * v : 3 * v + 3] for v in line))
        elif ctype == 0:
            rows.append(bytes(v for v in line for _ in range(3)))
        else:
            rows.append(bytes(v for i, v in enumerate(line) if i % 2 == 0 for _ in range(3)))
    return w, h, rows


def compare(path_a, path_b, step=3):
    """(mean absolute difference per channel, share of sampled pixels differing by more than 48 in any
    channel), over every `step`-th pixel of two pictures of one size."""
    wa, ha, a = read_rgb(path_a)
    wb, hb, b = read_rgb(path_b)
    if (wa, ha) != (wb, hb):
        raise ValueError(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
    total = n = far = 0
    for y in range(0, ha, step):
        ra, rb = a[y], b[y]
        for x in range(0, wa * 3, 3 * step):
            d = [abs(ra[x + k] - rb[x + k]) for k in range(3)]
            total += sum(d)
            n += 1
            far += max(d) > 48
    return total / (3 * n), far / n

"""Checks a browser's screenshot of a bulletin's web page: colours at named cells, and the whole
picture against a kept reference.

    page_picture.py SHOT.png REFERENCE.png ROWS CELL...

The page's screen is found as the box of pure black pixels in the shot; it holds ROWS rows of 80
cells each. Each CELL is ROW:COLUMN:RRGGBB:KIND (row and column from 1):
  fill  every pixel inside the cell (a pixel's margin left out) is the colour;
  text  the cell shows a glyph in the colour on black: several pixels are the colour itself, and
        every pixel is a blend of it with black, as a glyph's smoothed edges are.
Then the shot and the reference must have the same size and differ, by more than a small step
in some channel, in at most 0.2 % of their pixels. Prints what it found; exits 1 on any miss.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as data:
        blob = data.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    at, chunks, idat = 8, {}, b""
    while at < len(blob):
        length, kind = struct.unpack(">I4s", blob[at:at + 8])
        body = blob[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA without interlacing is read" % path)
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + nearest) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def black_box(width, height, pixels):
    xs = [x for y in range(height) for x in range(width) if pixels[y][x] == (0, 0, 0)]
    ys = [y for y in range(height) for x in range(width) if pixels[y][x] == (0, 0, 0)]
    if not xs:
        raise ValueError("the shot holds no black screen")
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def cell_pixels(box, rows, row, column, pixels):
    left, top, right, bottom = box
    width, height = (right - left) / 80.0, (bottom - top) / float(rows)
    x0, x1 = int(left + (column - 1) * width) + 1, int(left + column * width) - 1
    y0, y1 = int(top + (row - 1) * height) + 1, int(top + row * height) - 1
    return [pixels[y][x] for y in range(y0, y1) for x in range(x0, x1)]


def blend_of(pixel, colour):
    """Whether the pixel is the colour blended with black, within a small step."""
    brightest = max(colour)
    share = max(pixel) / float(brightest)
    return all(abs(p - c * share) <= 24 for p, c in zip(pixel, colour))


def check_cell(box, rows, expected, pixels):
    row, column, hex_colour, kind = expected.split(":")
    colour = tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    cells = cell_pixels(box, rows, int(row), int(column), pixels)
    exact = sum(1 for p in cells if max(abs(a - b) for a, b in zip(p, colour)) <= 8)
    if kind == "fill":
        good = exact == len(cells)
    else:
        good = exact >= 4 and all(blend_of(p, colour) for p in cells)
    others = sorted({p for p in cells if max(abs(a - b) for a, b in zip(p, colour)) > 8})[:4]
    print("cell %s,%s %s %s: %d of %d pixels are #%s; others %s" %
          (row, column, kind, "ok" if good else "WRONG", exact, len(cells), hex_colour, others))
    return good


def main():
    shot, reference, rows, cells = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    width, height, pixels = read_png(shot)
    box = black_box(width, height, pixels)
    print("screen at x %d-%d, y %d-%d of %dx%d" % (box[0], box[2], box[1], box[3], width, height))
    good = all([check_cell(box, rows, expected, pixels) for expected in cells])
    ref_width, ref_height, ref_pixels = read_png(reference)
    if (ref_width, ref_height) != (width, height):
        print("the shot is %dx%d, the reference %dx%d" % (width, height, ref_width, ref_height))
        return 1
    differing = sum(1 for y in range(height) for x in range(width)
                    if max(abs(a - b) for a, b in zip(pixels[y][x], ref_pixels[y][x])) > 32)
    allowed = width * height // 500
    print("%d pixels differ from the reference (at most %d may)" % (differing, allowed))
    return 0 if good and differing <= allowed else 1


sys.exit(main())

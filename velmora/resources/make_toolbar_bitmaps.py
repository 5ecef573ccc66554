#!/usr/bin/env python3
"""Writes the toolbar image strips of the main window and the 16 x 16 menu icons as 24-bit
bottom-up BMP files (strips into bitmaps/, icons into icons/).

Each strip holds one 16-pixel-wide picture per button of its toolbar, in button order; the
picture is a short label drawn in a 3 x 5 pixel font on a rounded tile. The first stored pixel
(bottom left) carries the transparent colour. Run it again after changing a table below:
    python3 velmora/resources/make_toolbar_bitmaps.py velmora/resources/bitmaps velmora/resources/icons
"""
import os
import struct
import sys

FONT = {
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
    'C': ["011", "100", "100", "100", "011"], 'D': ["110", "101", "101", "101", "110"],
    'E': ["111", "100", "110", "100", "111"], 'F': ["111", "100", "110", "100", "100"],
    'G': ["011", "100", "101", "101", "011"], 'H': ["101", "101", "111", "101", "101"],
    'I': ["111", "010", "010", "010", "111"], 'K': ["101", "101", "110", "101", "101"],
    'L': ["100", "100", "100", "100", "111"], 'M': ["101", "111", "111", "101", "101"],
    'N': ["110", "101", "101", "101", "101"], 'O': ["010", "101", "101", "101", "010"],
    'P': ["110", "101", "110", "100", "100"], 'R': ["110", "101", "110", "101", "101"],
    'S': ["011", "100", "010", "001", "110"], 'T': ["111", "010", "010", "010", "010"],
    'U': ["101", "101", "101", "101", "111"], 'V': ["101", "101", "101", "101", "010"],
    'W': ["101", "101", "111", "111", "101"], 'X': ["101", "101", "010", "101", "101"],
    'Z': ["111", "001", "010", "100", "111"], '1': ["010", "110", "010", "010", "111"],
    '2': ["110", "001", "010", "100", "111"], '#': ["101", "111", "101", "111", "101"],
    '+': ["000", "010", "111", "010", "000"], '-': ["000", "000", "111", "000", "000"],
    '<': ["001", "010", "100", "010", "001"], '>': ["100", "010", "001", "010", "100"],
    '^': ["010", "101", "000", "000", "000"], 'v': ["000", "000", "000", "101", "010"],
    '?': ["110", "001", "010", "000", "010"], '|': ["010", "010", "010", "010", "010"],
    '.': ["000", "000", "000", "000", "010"], '%': ["101", "001", "010", "100", "101"],
    ' ': ["000", "000", "000", "000", "000"],
}

KEY = (255, 0, 255)        # transparent
GREY = (128, 128, 128)

# (normal bitmap, disabled bitmap or None, height, tile colour, button labels)
STRIPS = [
    (260, 259, 16, (40, 110, 200), ["NW", "OP", "SV", "PR"]),
    (263, 262, 16, (200, 120, 20), ["SS", "CH", "SF", "BT", "CT", "TP", "CP"]),
    (272, 271, 16, (30, 150, 70), ["RM", "^", "v", "CK", "^", "v"]),
    (284, 283, 16, (120, 60, 170), ["AL", "ZM", "-", "+"]),
    (287, 286, 16, (170, 40, 40), ["DB", "A", "B", "T", "AB", "FD", "<", ">"]),
    (290, 289, 16, (20, 130, 140), ["WV", "LS", "PL"]),
    (266, 265, 16, (30, 150, 30), ["1", "RR", "X"]),
    (278, 277, 16, (90, 90, 160), ["NO", "ZM", "H", "ST"]),
    (269, 268, 16, (190, 90, 30), ["TP", "^", "v", "PG", "PG", "CT", "CT"]),
    (281, 280, 16, (60, 120, 60), ["BP", "RF", "H", "H"]),
    (452, 451, 15, (150, 50, 120), ["^", "v", "22", "1", "2"]),
    (299, None, 16, (110, 110, 110), ["TD", "  ", "TD"]),
    (401, None, 16, (110, 110, 110), ["FS", "  ", "FS"]),
    # the Display Mode button: time, sampling site, hidden column, frequency
    (458, 464, 16, (0, 100, 180), ["T"]),
    (459, 465, 16, (0, 100, 180), ["#"]),
    (460, 466, 16, (0, 100, 180), ["|"]),
    (461, 467, 16, (0, 100, 180), ["F"]),
]

# Menu icons by resource number: (tile colour, label).
FILE_C, SETUP_C, RUN_C, DATA_C, VIEW_C, TOOL_C, MODE_C = (
    (40, 110, 200), (200, 120, 20), (30, 150, 30), (170, 40, 40), (20, 130, 140), (90, 90, 160), (0, 100, 180))
ICONS = {
    320: (FILE_C, "NW"), 321: (FILE_C, "OP"), 326: (FILE_C, "SV"), 322: (FILE_C, "PR"), 421: (FILE_C, "AS"),
    420: (FILE_C, "EP"), 422: (FILE_C, "CW"), 419: (FILE_C, "EW"), 487: (FILE_C, "?"),
    333: (SETUP_C, "SS"), 313: (SETUP_C, "CH"), 315: (SETUP_C, "SF"), 312: (SETUP_C, "BT"), 327: (SETUP_C, "CT"),
    323: (SETUP_C, "TP"), 425: (SETUP_C, "TM"), 430: (SETUP_C, "PM"),
    325: (RUN_C, "1"), 324: (RUN_C, "RR"), 328: (RUN_C, "X"),
    395: (DATA_C, "AR"), 396: (DATA_C, "NF"), 441: (DATA_C, "BW"), 428: (DATA_C, "DC"), 317: (DATA_C, "FD"),
    423: (DATA_C, "PW"), 311: (DATA_C, "<"), 307: (DATA_C, ">"), 334: (DATA_C, "T"), 305: (DATA_C, "A"),
    310: (DATA_C, "B"), 306: (DATA_C, "AB"), 314: (DATA_C, "DB"),
    342: (VIEW_C, "ZM"), 335: (VIEW_C, "H"), 341: (VIEW_C, "NO"), 331: (VIEW_C, "+"), 332: (VIEW_C, "-"),
    309: (VIEW_C, "AL"), 357: (VIEW_C, "PZ"), 353: (VIEW_C, "DP"),
    392: (TOOL_C, "CU"), 394: (TOOL_C, "CL"), 318: (TOOL_C, "BP"), 362: (TOOL_C, "RF"), 381: (TOOL_C, "I"),
    427: (TOOL_C, "MS"), 429: (TOOL_C, "MX"), 440: (TOOL_C, "SA"),
    330: (VIEW_C, "WV"), 319: (VIEW_C, "LS"), 442: (VIEW_C, "NV"), 426: (VIEW_C, "MA"), 457: (VIEW_C, "PL"),
    458: (VIEW_C, "ST"), 453: (VIEW_C, "22"), 454: (VIEW_C, "1"), 455: (VIEW_C, "2"),
    329: (MODE_C, "|"), 32516: (MODE_C, "#"), 32517: (MODE_C, "T"), 32518: (MODE_C, "F"), 32519: (MODE_C, "|"),
}


# The Logic Mode pictures, 16 x 16 on white (white lets the window show through):
# 474 high level (red, high line), 475 low level (green, low line), 476 pulse (blue square wave).
WHITE = (255, 255, 255)


def level_picture(kind):
    rows = [[WHITE] * 16 for _ in range(16)]
    colour = {"high": (200, 0, 0), "low": (0, 140, 0), "pulse": (0, 0, 200)}[kind]
    def dot(x, y):
        rows[y][x] = colour
    if kind == "high":
        for x in range(1, 15):
            dot(x, 3); dot(x, 4)
        for y in range(3, 13):
            dot(1, y); dot(2, y)
    elif kind == "low":
        for x in range(1, 15):
            dot(x, 11); dot(x, 12)
    else:
        for x, level in zip(range(1, 15), [1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0]):
            y = 3 if level else 12
            dot(x, y); dot(x, y + 1 if level else y - 1)
        for x in (4, 8, 11):
            for y in range(3, 13):
                dot(x, y)
    return rows


LEVEL_PICTURES = {474: "high", 475: "low", 476: "pulse"}


def tile(label, colour, height):
    """One 16-pixel-wide picture, rows from the top."""
    rows = [[KEY] * 16 for _ in range(height)]
    for y in range(1, height - 1):
        for x in range(1, 15):
            corner = (x in (1, 14)) and (y in (1, height - 2))
            if not corner:
                rows[y][x] = colour
    text = label.strip() or ""
    width = len(text) * 4 - 1 if text else 0
    x0 = (16 - width) // 2
    y0 = (height - 5) // 2
    for i, ch in enumerate(text):
        glyph = FONT.get(ch, FONT['?'])
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == '1':
                    rows[y0 + gy][x0 + i * 4 + gx] = (255, 255, 255)
    return rows


def write_bmp(path, rows):
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):            # bottom-up
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def strip(labels, colour, height):
    tiles = [tile(label, colour, height) for label in labels]
    return [sum((t[y] for t in tiles), []) for y in range(height)]


def main():
    here = os.path.dirname(__file__)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "bitmaps")
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "icons")
    os.makedirs(out, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    for number, (colour, label) in ICONS.items():
        write_bmp(os.path.join(icons, "%d.bmp" % number), tile(label, colour, 16))
    for normal, disabled, height, colour, labels in STRIPS:
        write_bmp(os.path.join(out, "%d.bmp" % normal), strip(labels, colour, height))
        if disabled:
            write_bmp(os.path.join(out, "%d.bmp" % disabled), strip(labels, GREY, height))
    for number, kind in LEVEL_PICTURES.items():
        write_bmp(os.path.join(out, "%d.bmp" % number), level_picture(kind))


if __name__ == "__main__":
    main()

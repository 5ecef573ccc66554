#!/usr/bin/env python3
"""Writes the pictures of the start-up splash (478, 460 x 260), the About box (499, 120 x 120) and of the main window's two
screen buttons (443 full across all screens, 444 and 445 the two looks of "next screen",
16 x 16 on the buttons' transparent colour RGB(216, 212, 208)) and the Logic Mode dialog's
level pictures (474 to 476) as 24-bit bottom-up BMP files.
    python3 velmora/resources/make_window_bitmaps.py velmora/resources/bitmaps
"""
import math
import os
import struct
import sys

TRANSPARENT = (216, 212, 208)


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def splash(x, y):
    # A dark field with a grid, two logic traces and a band at the bottom for the model text.
    if y >= 222:
        return (20, 40, 70)
    r, g, b = 8, 16 + y // 12, 36 + y // 6
    if x % 40 == 0 or y % 40 == 0:
        r, g, b = r + 18, g + 18, b + 18
    for base, period in ((70, 46), (150, 30)):
        high = (x // period) % 2 == 0
        level = base - 24 if high else base + 24
        edge = x % period == 0
        if abs(y - level) <= 1 or (edge and base - 25 <= y <= base + 25):
            return (90, 230, 120) if base == 70 else (240, 200, 80)
    wave = 190 + int(16 * math.sin(x / 14.0))
    if abs(y - wave) <= 1:
        return (120, 170, 255)
    return (r, g, b)


def full_screens(x, y):
    # Two screens side by side joined by one frame.
    if 1 <= x <= 14 and 3 <= y <= 12:
        if y in (3, 12) or x in (1, 14):
            return (0, 0, 0)
        if x in (7, 8):
            return (80, 80, 80)
        return (40, 90, 200)
    return TRANSPARENT


def next_screen(flip):
    def pixel(x, y):
        xx = 15 - x if flip else x
        if 1 <= xx <= 6 and 4 <= y <= 11 and (y in (4, 11) or xx in (1, 6)):
            return (0, 0, 0)
        if 9 <= xx <= 14 and 4 <= y <= 11 and (y in (4, 11) or xx in (9, 14)):
            return (0, 0, 0)
        # An arrow from the first screen to the second.
        if y == 8 and 3 <= xx <= 11:
            return (200, 30, 30)
        if 9 <= xx <= 11 and abs(y - 8) <= 11 - xx:
            return (200, 30, 30)
        return TRANSPARENT
    return pixel


def about_picture(x, y):
    # The About box's picture: a probe trace over a dark panel, 120 x 120.
    if 20 <= x < 100 and abs(y - (60 + (20 if (x // 20) % 2 else -20))) <= 1:
        return (90, 230, 120)
    if x % 20 == 0 and 20 <= x <= 100 and 40 <= y <= 80:
        return (90, 230, 120)
    return (20 + y // 6, 30 + y // 5, 60 + y // 3)


# The Logic Mode pictures, 16 x 16 on white (white lets the window show through):
# 474 high level (red, high line), 475 low level (green, low line), 476 pulse (blue square wave).
def level_picture(kind):
    colour = {"high": (200, 0, 0), "low": (0, 140, 0), "pulse": (0, 0, 200)}[kind]
    pulse = [1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0]

    def pixel(x, y):
        if kind == "high" and ((1 <= x <= 14 and y in (3, 4)) or (x in (1, 2) and 3 <= y <= 12)):
            return colour
        if kind == "low" and 1 <= x <= 14 and y in (11, 12):
            return colour
        if kind == "pulse":
            if x in (4, 8, 11) and 3 <= y <= 12:
                return colour
            if 1 <= x <= 14:
                high = pulse[x - 1]
                if (high and y in (3, 4)) or (not high and y in (11, 12)):
                    return colour
        return (255, 255, 255)
    return pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bitmaps"
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "478.bmp"), 460, 260, splash)
    write_bmp(os.path.join(out, "499.bmp"), 120, 120, about_picture)
    write_bmp(os.path.join(out, "443.bmp"), 16, 16, full_screens)
    write_bmp(os.path.join(out, "444.bmp"), 16, 16, next_screen(False))
    write_bmp(os.path.join(out, "445.bmp"), 16, 16, next_screen(True))
    for number, kind in ((474, "high"), (475, "low"), (476, "pulse")):
        write_bmp(os.path.join(out, "%d.bmp" % number), 16, 16, level_picture(kind))


if __name__ == "__main__":
    main()

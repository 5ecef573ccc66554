#!/usr/bin/env python3
"""Writes the program's button and menu pictures as 24-bit bottom-up BMP files:

    make_pictures.py THEME_DIR OUT_DIR OSTRANA_BITMAP_DIR
    make_pictures.py --list OUT_DIR OSTRANA_BITMAP_DIR     (the files it writes, one a line)

- OUT_DIR/bitmaps/<id>.bmp: the toolbar strips (one 16-pixel-wide picture per button of the
  toolbar, in button order), their greyed copies for disabled buttons, and single pictures;
- OUT_DIR/icons/<id>.bmp: the 16 x 16 menu icons;
- the same at twice the size under bitmaps/2x/ and icons/2x/, for screens scaled by two;
- OSTRANA_BITMAP_DIR/*.bmp: Ostrana's "bitmap" folder (its toolbar pictures, the link kinds
  and the recorder's trigger-type images with their channel number), each with a "@2x" copy.

A picture is either "theme:NAME", the symbolic icon NAME of the desktop icon theme found in
THEME_DIR (its 16x16 and 32x32 PNG renderings, recoloured), or the name of one of our own
drawings in pictures/NAME.svg. The drawings use a small part of SVG on a 16 x 16 view box:
line, polyline, polygon, rect, circle and path (M, L, H, V, Z and their relative forms), with
fill, stroke, stroke-width and opacity, inherited through g. They are rendered here with 4 x 4
samples per pixel (no library needed).

Transparent pixels take the strip's transparent colour, the first stored pixel; a pixel the
picture covers only in part is mixed with the toolbar's face colour.
"""
import math
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "pictures")

KEY = (255, 0, 255)          # transparent
FACE = (239, 239, 239)       # the toolbar's and menu's face colour
INK = (46, 52, 54)           # the theme's symbolic pictures are drawn in this colour
GREY_INK = (150, 150, 150)   # disabled buttons
SAMPLES = 4

# ---------------------------------------------------------------- tables

B = None  # a placeholder's place: a box or label covers it, nothing is drawn

# (normal bitmap, disabled bitmap or None, height, pictures in button order)
STRIPS = [
    (260, 259, 16, ["theme:document-new", "theme:document-open", "theme:document-save", "theme:document-print"]),
    (263, 262, 16, ["sampling_setup", "channels_setup", "signal_filter", "bus_trigger", "channel_trigger",
                    "trigger_property", "compression"]),
    (272, 271, 16, [B, "theme:go-up", "theme:go-down", B, "theme:go-up", "theme:go-down"]),
    (284, 283, 16, ["theme:zoom-fit-best", B, "theme:zoom-out", "theme:zoom-in"]),
    (287, 286, 16, ["bar_delete", "bar_a", "bar_b", "bar_t", "bar_add", "theme:edit-find", "edge_previous",
                    "edge_next"]),
    (290, 289, 16, ["waveform", "listing", "packet_list"]),
    (266, 265, 16, ["theme:media-playback-start", "theme:media-playlist-repeat", "theme:media-playback-stop"]),
    (278, 277, 16, ["mouse_normal", "mouse_zoom", "mouse_hand", "statistics"]),
    (269, 268, 16, [B, "theme:go-up", "theme:go-down", B, B, B, B]),
    (281, 280, 16, ["bus_property", "theme:view-refresh", B, B]),
    (452, 451, 15, ["theme:go-up", "theme:go-down", "screen_double", "screen_first", "screen_second"]),
    (299, None, 16, [B, B, B]),
    (401, None, 16, [B, B, B]),
    # the Display Mode button: time, sampling site, hidden column, frequency
    (458, 464, 16, ["mode_time"]),
    (459, 465, 16, ["mode_site"]),
    (460, 466, 16, ["theme:view-conceal"]),
    (461, 467, 16, ["mode_frequency"]),
    # the Memory Analyzer's Find button
    (440, None, 16, ["theme:edit-find"]),
]

# Menu icons by resource number.
ICONS = {
    320: "theme:document-new", 321: "theme:document-open", 326: "theme:document-save",
    322: "theme:document-print", 421: "theme:document-open-recent", 420: "theme:document-send",
    422: "theme:applets-screenshooter", 419: "theme:send-to", 487: "theme:help-about",
    333: "sampling_setup", 313: "channels_setup", 315: "signal_filter", 312: "bus_trigger",
    327: "channel_trigger", 323: "trigger_property", 425: "trigger_mark", 430: "pulse_trigger",
    325: "theme:media-playback-start", 324: "theme:media-playlist-repeat", 328: "theme:media-playback-stop",
    395: "analytic_range", 396: "noise_filter", 441: "bus_width_filter", 428: "data_contrast",
    317: "theme:edit-find", 423: "pulse_width", 311: "edge_previous", 307: "edge_next", 334: "bar_t",
    305: "bar_a", 310: "bar_b", 306: "bar_add", 314: "bar_delete",
    342: "mouse_zoom", 335: "mouse_hand", 341: "mouse_normal", 331: "theme:zoom-in", 332: "theme:zoom-out",
    309: "theme:zoom-fit-best", 357: "theme:edit-undo", 353: "analytic_range",
    392: "theme:preferences-system", 394: "theme:preferences-color", 318: "bus_property",
    362: "theme:view-refresh", 381: "bus_property", 427: "multi_stacked", 429: "analog_mixed",
    440: "analog_single", 330: "waveform", 319: "listing", 442: "navigator", 426: "memory",
    457: "packet_list", 458: "statistics", 453: "screen_double", 454: "screen_first", 455: "screen_second",
    329: "theme:view-conceal", 32516: "mode_site", 32517: "mode_time", 32518: "mode_frequency",
    32519: "theme:view-conceal",
}

# Ostrana's "bitmap" folder: file name, picture.
OSTRANA = {
    "scope.bmp": "scope", "spo.bmp": "persistence", "recorder.bmp": "recorder", "analyzer.bmp": "analyser",
    "grid.bmp": "theme:view-grid", "InfosVoies.bmp": "vertical_unit", "infosVoies.bmp": "vertical_unit", "remanence.bmp": "persistence",
    "measauto.bmp": "measure_auto", "cursors.bmp": "cursors", "screenshot.bmp": "trace_to_ref",
    "print.bmp": "theme:document-print", "excel.bmp": "theme:x-office-spreadsheet",
    "astuce.bmp": "theme:input-keyboard", "help.bmp": "theme:help-browser",
    "Ethernet.bmp": "theme:network-wired", "USB.bmp": "usb", "Wifi.bmp": "theme:network-wireless",
}
# The trigger-type images: base name by type, then the channel number 1..4 in its colour.
TRIGGER_TYPES = {"none": "trig_none", "Inf": "trig_inf", "Sup": "trig_sup", "Infsup": "trig_infsup",
                 "Ext": "trig_ext"}
CHANNEL_COLOURS = ["#ff0000", "#00a000", "#6464ff", "#ff00ff"]
TRIGGER_IMAGE_SIZE = 10

# ---------------------------------------------------------------- PNG (the theme's pictures)


def read_png_rgba(path):
    """Pixels of an 8-bit RGBA or grey-alpha PNG as rows of (r, g, b, a) in 0..1."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: " + path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {6: 4, 4: 2}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG kind: " + path)
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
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
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        previous = line
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if channels == 4:
                row.append((px[0] / 255, px[1] / 255, px[2] / 255, px[3] / 255))
            else:
                row.append((px[0] / 255, px[0] / 255, px[0] / 255, px[1] / 255))
        rows.append(row)
    return rows


def theme_picture(theme, name, size):
    """The theme's symbolic picture at 16 or 32 pixels, in the ink colour (its own shading kept)."""
    folder = os.path.join(theme, "%dx%d" % (size, size))
    for context in sorted(os.listdir(folder)):
        path = os.path.join(folder, context, name + "-symbolic.symbolic.png")
        if os.path.exists(path):
            rows = read_png_rgba(path)
            ink = tuple(c / 255 for c in INK)
            return [[(ink[0], ink[1], ink[2], a) for (_, _, _, a) in row] for row in rows]
    raise FileNotFoundError("the icon theme has no symbolic picture %s at %d px (%s)" % (name, size, folder))

# ---------------------------------------------------------------- our drawings (a small SVG)


def parse_colour(text, opacity):
    if text is None or text == "none":
        return None
    text = text.strip()
    if text.startswith("#") and len(text) == 7:
        return (int(text[1:3], 16) / 255, int(text[3:5], 16) / 255, int(text[5:7], 16) / 255, opacity)
    if text.startswith("#") and len(text) == 4:
        return tuple(int(c * 2, 16) / 255 for c in text[1:]) + (opacity,)
    names = {"black": (0, 0, 0), "white": (1, 1, 1)}
    if text in names:
        return names[text] + (opacity,)
    raise ValueError("colour not supported: " + text)


def numbers(text):
    out, token = [], ""
    for ch in text.replace(",", " ") + " ":
        if ch in "0123456789.":
            token += ch
        elif ch == "-":
            if token:
                out.append(float(token))
            token = "-"
        else:
            if token and token != "-":
                out.append(float(token))
            token = ""
    return out


def path_figures(d):
    """The figures of a path of straight segments: lists of points, and whether each is closed."""
    figures, current, closed = [], [], []
    x = y = 0.0
    command, i = None, 0
    tokens = []
    token = ""
    for ch in d:
        if ch.isalpha():
            if token.strip():
                tokens.extend(numbers(token))
            token = ""
            tokens.append(ch)
        else:
            token += ch
    if token.strip():
        tokens.extend(numbers(token))
    while i < len(tokens):
        t = tokens[i]
        if isinstance(t, str):
            command = t
            i += 1
            if command in "Zz":
                if current:
                    figures.append((current, True))
                    x, y = current[0]
                current = []
            continue
        rel = command.islower()
        c = command.upper()
        if c in "ML":
            nx, ny = tokens[i], tokens[i + 1]
            i += 2
            if rel:
                nx, ny = x + nx, y + ny
            if c == "M":
                if current:
                    figures.append((current, False))
                current = [(nx, ny)]
                command = "l" if rel else "L"
            else:
                current.append((nx, ny))
            x, y = nx, ny
        elif c == "H":
            x = x + tokens[i] if rel else tokens[i]
            i += 1
            current.append((x, y))
        elif c == "V":
            y = y + tokens[i] if rel else tokens[i]
            i += 1
            current.append((x, y))
        else:
            raise ValueError("path command not supported: " + command)
    if current:
        figures.append((current, False))
    return figures


def shapes_of(element, inherited, out):
    style = dict(inherited)
    for key in ("fill", "stroke", "stroke-width", "opacity"):
        if element.get(key) is not None:
            style[key] = element.get(key)
    tag = element.tag.split("}")[-1]
    f = lambda k: float(element.get(k, "0"))
    figures = None
    if tag in ("svg", "g"):
        for child in element:
            shapes_of(child, style, out)
        return
    if tag == "line":
        figures = [([(f("x1"), f("y1")), (f("x2"), f("y2"))], False)]
        style.setdefault("fill", "none")
        style = dict(style, fill="none")
    elif tag in ("polyline", "polygon"):
        values = numbers(element.get("points", ""))
        points = list(zip(values[0::2], values[1::2]))
        figures = [(points, tag == "polygon")]
        if tag == "polyline":
            style = dict(style, fill="none")
    elif tag == "rect":
        x, y, w, h = f("x"), f("y"), f("width"), f("height")
        figures = [([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], True)]
    elif tag == "path":
        figures = path_figures(element.get("d", ""))
    elif tag == "circle":
        out.append(("circle", (f("cx"), f("cy"), f("r")), style))
        return
    else:
        raise ValueError("element not supported: " + tag)
    out.append(("figures", figures, style))


def inside(figures, px, py):
    hit = False
    for points, _ in figures:
        n = len(points)
        for k in range(n):
            (x1, y1), (x2, y2) = points[k], points[(k + 1) % n]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
    return hit


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length))
    ex, ey = x1 + t * dx - px, y1 + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def render_svg(path, width, height):
    """Rows of (r, g, b, a) in 0..1 for the drawing at width x height pixels."""
    root = ET.parse(path).getroot()
    view = numbers(root.get("viewBox", "0 0 16 16"))
    vw, vh = view[2], view[3]
    shapes = []
    shapes_of(root, {"fill": "#000000", "stroke": "none", "stroke-width": "1", "opacity": "1"}, shapes)
    nx, ny = width * SAMPLES, height * SAMPLES
    sx, sy = vw / nx, vh / ny
    buf = [[(0.0, 0.0, 0.0, 0.0)] * nx for _ in range(ny)]

    def paint(colour, test, box):
        x0 = max(0, int(box[0] / sx) - 1)
        x1 = min(nx, int(box[2] / sx) + 2)
        y0 = max(0, int(box[1] / sy) - 1)
        y1 = min(ny, int(box[3] / sy) + 2)
        r, g, b, a = colour
        for j in range(y0, y1):
            py = (j + 0.5) * sy + view[1]
            row = buf[j]
            for i in range(x0, x1):
                px = (i + 0.5) * sx + view[0]
                if test(px, py):
                    br, bg, bb, ba = row[i]
                    out_a = a + ba * (1 - a)
                    row[i] = ((r * a + br * ba * (1 - a)) / out_a, (g * a + bg * ba * (1 - a)) / out_a,
                              (b * a + bb * ba * (1 - a)) / out_a, out_a)

    for kind, geometry, style in shapes:
        opacity = float(style.get("opacity", "1"))
        fill = parse_colour(style.get("fill"), opacity)
        stroke = parse_colour(style.get("stroke"), opacity)
        half = float(style.get("stroke-width", "1")) / 2
        if kind == "circle":
            cx, cy, r = geometry
            box = (cx - r - half, cy - r - half, cx + r + half, cy + r + half)
            if fill:
                paint(fill, lambda px, py: math.hypot(px - cx, py - cy) <= r, box)
            if stroke:
                paint(stroke, lambda px, py: abs(math.hypot(px - cx, py - cy) - r) <= half, box)
            continue
        figures = geometry
        xs = [p[0] for pts, _ in figures for p in pts]
        ys = [p[1] for pts, _ in figures for p in pts]
        box = (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)
        if fill:
            paint(fill, lambda px, py: inside(figures, px, py), box)
        if stroke:
            segments = []
            for points, closed in figures:
                ends = points + [points[0]] if closed else points
                segments += [(ends[k][0], ends[k][1], ends[k + 1][0], ends[k + 1][1]) for k in range(len(ends) - 1)]
            if len(segments) == 0 and figures:
                x, y = figures[0][0][0]
                segments = [(x, y, x, y)]
            paint(stroke, lambda px, py: any(segment_distance(px, py, *s) <= half for s in segments), box)

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            tr = tg = tb = ta = 0.0
            for j in range(y * SAMPLES, (y + 1) * SAMPLES):
                for i in range(x * SAMPLES, (x + 1) * SAMPLES):
                    r, g, b, a = buf[j][i]
                    tr, tg, tb, ta = tr + r * a, tg + g * a, tb + b * a, ta + a
            n = SAMPLES * SAMPLES
            row.append((tr / ta, tg / ta, tb / ta, ta / n) if ta > 0 else (0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows

# ---------------------------------------------------------------- pictures to pixels

_cache = {}


def picture(theme, name, width, height):
    key = (name, width, height)
    if key not in _cache:
        if name is None:
            rows = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
        elif name.startswith("theme:"):
            size = max(width, height)
            rows = theme_picture(theme, name[6:], 16 if size <= 16 else 32)
            rows = [row[:width] for row in rows[:height]]
        else:
            rows = render_svg(os.path.join(PICTURES, name + ".svg"), width, height)
        _cache[key] = rows
    return _cache[key]


def on_face(rows, key=KEY, greyed=False):
    """24-bit pixels: the key colour where nothing is drawn, else the picture over the face colour."""
    out = []
    for row in rows:
        line = []
        for (r, g, b, a) in row:
            if a < 0.06:
                line.append(key)
                continue
            if greyed:
                luma = 0.3 * r + 0.59 * g + 0.11 * b
                r = g = b = GREY_INK[0] / 255 + luma * (1 - GREY_INK[0] / 255)
            line.append(tuple(int(round(255 * (c * a + f / 255 * (1 - a)))) for c, f in zip((r, g, b), FACE)))
        out.append(line)
    return out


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
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def strip_rows(theme, names, height, scale, greyed):
    pictures = [on_face(picture(theme, n, 16 * scale, height * scale), greyed=greyed) for n in names]
    rows = [sum((p[y] for p in pictures), []) for y in range(height * scale)]
    rows[-1][0] = KEY  # the first stored pixel names the transparent colour
    return rows


def trigger_image(kind, channel, size):
    """A trigger-type drawing with the channel's digit in the channel's colour."""
    source = open(os.path.join(PICTURES, TRIGGER_TYPES[kind] + ".svg")).read()
    source = source.replace("CHANNEL", CHANNEL_COLOURS[channel - 1])
    digit = open(os.path.join(PICTURES, "digit_%d.svg" % channel)).read()
    inner = digit[digit.index(">", digit.index("<svg")) + 1:digit.rindex("</svg>")]
    source = source.replace("<!--DIGIT-->", inner.replace("CHANNEL", CHANNEL_COLOURS[channel - 1]))
    path = os.path.join(OUT_TMP, "%s%d.svg" % (kind, channel))
    with open(path, "w") as f:
        f.write(source)
    return render_svg(path, size, size)


OUT_TMP = None


def outputs(out, ostrana):
    """Every file main writes, by scale."""
    files = []
    for scale, folder in ((1, ""), (2, "2x")):
        files += [os.path.join(out, "icons", folder, "%d.bmp" % n) for n in ICONS]
        for normal, disabled, _, _ in STRIPS:
            files += [os.path.join(out, "bitmaps", folder, "%d.bmp" % n) for n in (normal, disabled) if n]
        suffix = "" if scale == 1 else "@2x"
        files += [os.path.join(ostrana, f[:-4] + suffix + ".bmp") for f in OSTRANA]
        files += [os.path.join(ostrana, "%s%d%s.bmp" % (k, c, suffix)) for k in TRIGGER_TYPES for c in range(1, 5)]
    return files


def main():
    global OUT_TMP
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--list":
        print("\n".join(outputs(args[1], args[2])))
        return
    if len(args) != 3:
        sys.exit(__doc__)
    theme, out, ostrana = args
    OUT_TMP = os.path.join(out, "tmp")
    os.makedirs(OUT_TMP, exist_ok=True)
    for scale, folder in ((1, ""), (2, "2x")):
        for number, name in ICONS.items():
            rows = on_face(picture(theme, name, 16 * scale, 16 * scale))
            rows[-1][0] = KEY
            write_bmp(os.path.join(out, "icons", folder, "%d.bmp" % number), rows)
        for normal, disabled, height, names in STRIPS:
            write_bmp(os.path.join(out, "bitmaps", folder, "%d.bmp" % normal),
                      strip_rows(theme, names, height, scale, False))
            if disabled:
                write_bmp(os.path.join(out, "bitmaps", folder, "%d.bmp" % disabled),
                          strip_rows(theme, names, height, scale, True))
        # Ostrana shows its pictures as they are: nothing drawn is the face colour.
        suffix = "" if scale == 1 else "@2x"
        for file, name in OSTRANA.items():
            write_bmp(os.path.join(ostrana, file[:-4] + suffix + ".bmp"),
                      on_face(picture(theme, name, 16 * scale, 16 * scale), key=FACE))
        for kind in TRIGGER_TYPES:
            for channel in range(1, 5):
                rows = trigger_image(kind, channel, TRIGGER_IMAGE_SIZE * scale)
                write_bmp(os.path.join(ostrana, "%s%d%s.bmp" % (kind, channel, suffix)), on_face(rows, key=FACE))
    missing = [f for f in outputs(out, ostrana) if not os.path.exists(f)]
    if missing:
        sys.exit("not written: " + ", ".join(missing))


if __name__ == "__main__":
    main()

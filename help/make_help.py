#!/usr/bin/env python3
"""Writes the help set into the staged tree.

    make_help.py <help source folder> <program folder> <plug-in folder> <keyboard map page>

Every page of pages.txt is copied to "<program folder>/help/Eng/..." (tree "bin") or
"<plug-in folder>/help/Eng/..." (tree "plugins"); "{{root}}" in a page becomes the way back to
its "Eng" folder, so the pages link to each other wherever they stand. Each decoder of
decoders.ini gets one page, written from its intro there and from the decoder's own tables in
its source (the settings fields of kFields and the field kinds of its PacketItemRow table),
under each name its setup windows open. The keyboard map page is written beforehand by the
keymap tool from the program's accelerator table and is placed as "hotkey/index.htm".
The old help folders are removed first, so a page dropped from the lists is gone.
"""
import configparser
import html
import os
import re
import shutil
import sys

TREES = ("bin", "plugins")


def relative_root(page):
    depth = page.count("/")
    return "../" * depth


# From one tree's "help/Eng" folder to the other's: the program folder is opt/velmora/bin, the
# plug-in folder three levels above it.
CROSS = {"bin": {"program": "", "plugins": "../../../../../Protocol_PlugInsA/help/Eng/"},
         "plugins": {"program": "../../opt/velmora/bin/help/Eng/", "plugins": ""}}


def write_page(roots, tree, page, text):
    if tree not in roots:
        raise SystemExit(f"unknown tree '{tree}' for {page}")
    path = os.path.join(roots[tree], page)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    root = relative_root(page)
    text = text.replace("{{program}}", root + CROSS[tree]["program"])
    text = text.replace("{{plugins}}", root + CROSS[tree]["plugins"])
    with open(path, "w", encoding="utf-8") as out:
        out.write(text.replace("{{root}}", root))


def read_manifest(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3:
                raise SystemExit(f"{path}:{number}: expected 'tree | page | source'")
            entries.append(parts)
    return entries


def block(text, start_pattern):
    """The text between the '{' after start_pattern and its '};'."""
    m = re.search(start_pattern, text)
    if not m:
        return None
    start = text.index("{", m.end() - 1)
    end = text.index("};", start)
    return text[start + 1:end]


ROW = re.compile(r'\{\s*([\w:]+|-?\d+)\s*,\s*"([^"]*)"\s*,\s*"([^"]*)"\s*,\s*(0x[0-9A-Fa-f]+|\d+)\s*,\s*(\d+)\s*\}')
FIELD_CALL = re.compile(r"\b(NumberField|RangeField|TextField)\(")
TYPES = {"U8": "byte", "I8": "byte", "U16": "16-bit number", "I16": "16-bit number", "U32": "32-bit number",
         "I32": "32-bit number", "F32": "decimal number", "F64": "decimal number"}


def call_arguments(text, open_at):
    """The top-level arguments of the call whose '(' is at open_at, and the index after its ')'."""
    depth, args, current, i = 0, [], "", open_at
    while i < len(text):
        c = text[i]
        if c == "(":
            depth += 1
            if depth > 1:
                current += c
        elif c == ")":
            depth -= 1
            if depth == 0:
                args.append(current.strip())
                return args, i + 1
            current += c
        elif c == "," and depth == 1:
            args.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    return args, i


def describe_field(kind, args, name, note):
    colour = bool(re.search(r"colou?r", name, re.I))
    if kind == "TextField":
        try:
            size = f"up to {int(args[1], 0) - 1} characters"
        except ValueError:
            size = "a text"
        return (name, f"text of {size}", args[2].strip('"') if len(args) > 2 else "", "", note)
    type_name = args[1].split("::")[-1] if len(args) > 1 else ""
    what = "colour" if colour else TYPES.get(type_name, "number")
    default = args[2] if len(args) > 2 else ""
    if re.match(r"^(0x[0-9A-Fa-f]+|\d+)$", default):
        if colour:
            default = "#" + format(int(default, 0), "06X")
    elif not re.match(r"^-?[\d.]+$", default):
        default = "see the field kinds" if colour else "(set by the decoder)"
    valid = f"{args[3]} to {args[4]}" if kind == "RangeField" and len(args) >= 5 else ""
    return (name, what, default, valid, note)


def enum_field_names(text):
    """The names of "enum Field : int { ... kFieldCount }" in order ("B = A + n" stands for n entries)."""
    m = re.search(r"enum\s+Field\s*:\s*int\s*\{([^}]*)\}", text)
    if not m:
        return []
    names = []
    for item in re.sub(r"//[^\n]*", "", m.group(1)).split(","):
        item = item.strip()
        if not item or item == "kFieldCount":
            continue
        step = re.match(r"(\w+)\s*=\s*(\w+)\s*\+\s*(\d+)$", item)
        if step:
            names.extend([step.group(2)] * (int(step.group(3)) - 1))
            names.append(step.group(1))
        else:
            names.append(item.split("=")[0].strip())
    return names


def top_level_entries(body):
    """The entries of an initialiser list with the comment that ends each entry's line."""
    entries, current, depth, i = [], "", 0, 0
    while i < len(body):
        c = body[i]
        if body.startswith("//", i):
            end = body.find("\n", i)
            end = len(body) if end < 0 else end
            comment = body[i + 2:end].strip()
            if entries and not current.strip() and entries[-1][1] is None:
                entries[-1] = (entries[-1][0], comment)
            i = end
            continue
        if c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        if c == "," and depth == 0:
            if current.strip():
                entries.append((current.strip(), None))
            current = ""
        else:
            current += c
        i += 1
    if current.strip():
        entries.append((current.strip(), None))
    # A comment belongs to an entry only when that entry stands alone on its line.
    return entries


HELPERS = {"Channel": ("NumberField", ["", "I32", "-1"]), "Flag": ("NumberField", ["", "I32", "0"])}


def settings_fields(text):
    """The settings table: "kFields[...] = { NumberField(...), // Name ... }" or the
    "t.f[Name] = NumberField(...); // note" lines of a table built in a function. Fields named
    only by their place take the names of the decoder's enum Field; reserved ones are left out."""
    fields = []
    names = enum_field_names(text)
    body = block(text, r"SettingField\s+kFields\s*\[[^\]]*\]\s*=")
    if body is not None:
        lines = body.splitlines()
        for index, (entry, comment) in enumerate(top_level_entries(body)):
            name, note = None, ""
            if comment:
                word = re.match(r"(\w+)(.*)", comment)
                alone = sum(1 for line in lines if entry in line and line.count("Field(") + line.count("::") <= 2)
                if word and alone and word.group(1)[0].isupper():
                    name, note = word.group(1), word.group(2).strip().lstrip(":").strip()
                elif alone:
                    note = comment
            if name is None:
                name = names[index] if index < len(names) else "(unnamed)"
            # Reserved fields and those the decoder keeps but never reads say nothing to a person.
            if name.lower().startswith("reserved") or note.lower().startswith("reserved") or "read by nothing" in note:
                continue
            call = re.match(r"(?:\w+::)*(\w+)\(", entry)
            if not call:
                continue
            args, _ = call_arguments(entry, call.end() - 1)
            kind = call.group(1)
            if kind in HELPERS:
                kind, defaults = HELPERS[kind]
                args = defaults
            elif kind == "Colour":
                kind, args = "NumberField", ["", "U32", args[1] if len(args) > 1 else ""]
            elif kind not in ("NumberField", "RangeField", "TextField"):
                continue
            fields.append(describe_field(kind, args, name, note))
        return fields
    for m in re.finditer(r"t\.f\[([^\]]+)\]\s*=\s*(NumberField|RangeField|TextField)\(", text):
        args, after = call_arguments(text, m.end() - 1)
        index = m.group(1).strip()
        comment = re.match(r"[ \t]*;?[ \t]*//[ \t]*([^\n]*)", text[after:])
        note = comment.group(1).strip() if comment else ""
        # A run of fields set in a loop: one row for them all.
        name = index.split("+")[0].strip()
        if "+" in index:
            name = re.sub(r"First$", "", name) + "s (one after another)"
        fields.append(describe_field(m.group(2), args, name, note))
    return fields


def field_kinds(text):
    body = block(text, r"PacketItemRow\s+k\w*\s*\[[^\]]*\]\s*=")
    if body is None:
        return []
    return [(m.group(2), m.group(3), int(m.group(4), 0), int(m.group(5))) for m in ROW.finditer(body)]


def spaced(name):
    """"SamplePoint" -> "Sample point"."""
    words = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", " ", name).split()
    return " ".join([words[0]] + [w.lower() if not w.isupper() else w for w in words[1:]]) if words else name


def decoder_page(title, intro, fields, kinds):
    e = html.escape
    out = [f"<html><head><meta charset=\"utf-8\"><title>{e(title)}</title>",
           "<link rel=\"stylesheet\" href=\"{{root}}help.css\"></head><body>",
           f"<h1>{e(title)}</h1>", intro.strip(),
           "<h2>Setting it up</h2>",
           "<p>The decoder's setup dialog, which a bus runs when it is given this decoder, leads through "
           "its pages with <em>Back</em> and <em>Next</em> (the names vary a little by decoder): "
           "the channels of the bus (<em>Pin Assignment</em>), the protocol's settings "
           "(<em>Protocol Analyzer Property</em>), the colours of the field kinds and the format of "
           "their values. Later the bus's setup sheet shows the same settings on pages: "
           "<em>Configuration</em> (channels and protocol settings), <em>Packet</em> (which field kinds "
           "the packet list shows, and their colours) and <em>Data Format</em> (binary, decimal, "
           "hexadecimal or ASCII for each kind). <em>OK</em> checks every page before any value is kept; "
           "a refused value is put back and named in a message. <em>Default</em> puts a page's values "
           "back to those in the table below; <em>Help</em> opens this page.</p>",
           "<h2>The settings a bus of this decoder keeps</h2>",
           "<p>The setup sheet and its dialogs write these values into the bus's settings block, "
           "which the project file keeps with the bus. The table lists them in block order with the "
           "value a new bus starts with; a range says which values the decoder accepts (another value "
           "is replaced by the default when the block is read).</p>"]
    if fields:
        out.append("<table><tr><th>Setting</th><th>Kind</th><th>Default</th><th>Valid values</th><th>Note</th></tr>")
        for name, what, default, valid, note in fields:
            swatch = (f" <span class=\"swatch\" style=\"background:{e(default)}\"></span>"
                      if what == "colour" and default.startswith("#") else "")
            out.append(f"<tr><td>{e(spaced(name))}</td><td>{e(what)}</td><td>{e(default)}{swatch}</td>"
                       f"<td>{e(valid)}</td><td>{e(note)}</td></tr>")
        out.append("</table>")
    else:
        out.append("<p>This decoder keeps its settings in the fields its setup sheet shows; it has no "
                   "fixed table of them.</p>")
    out.append("<h2>Field kinds</h2>"
               "<p>Each decoded record has a kind: the part of the protocol it stands for. The bus row "
               "of the waveform window paints a record in its kind's colour with its short name, the packet "
               "list gives it a column headed by the kind's name, and the search, trigger and export "
               "commands name kinds the same way. <em>Bits</em> is the width of the value a record of "
               "that kind carries (0: the record marks a point or an event and has no value of its own).</p>")
    if kinds:
        out.append("<table><tr><th>Kind</th><th>Short name</th><th>Bits</th><th>Colour</th></tr>")
        for name, short, colour, bits in kinds:
            c = "#" + format(colour, "06X")
            out.append(f"<tr><td>{e(name)}</td><td>{e(short)}</td><td>{bits}</td>"
                       f"<td>{c} <span class=\"swatch\" style=\"background:{c}\"></span></td></tr>")
        out.append("</table>")
    else:
        out.append("<p>The kinds of this decoder are built while it runs; the packet list's column "
                   "headings name them.</p>")
    out.append("<p><a href=\"{{program}}Velmora/index.htm\">Velmora help</a> &middot; "
               "<a href=\"{{program}}Velmora/decoders.htm\">All decoders</a></p></body></html>\n")
    return "\n".join(out)


def read_sources(source_root, folder):
    text = ""
    for sub in ("src",):
        d = os.path.join(source_root, folder, sub)
        if os.path.isdir(d):
            for name in sorted(os.listdir(d)):
                if name.endswith((".h", ".cpp")):
                    with open(os.path.join(d, name), encoding="utf-8") as f:
                        text += f.read() + "\n"
    return text


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    source, program, plugins, keymap = sys.argv[1:]
    repo = os.path.dirname(os.path.abspath(source))
    roots = {"bin": os.path.join(program, "help", "Eng"), "plugins": os.path.join(plugins, "help", "Eng")}
    for folder in (os.path.join(program, "help"), os.path.join(plugins, "help")):
        shutil.rmtree(folder, ignore_errors=True)
    for tree in TREES:
        os.makedirs(roots[tree], exist_ok=True)
        shutil.copyfile(os.path.join(source, "help.css"), os.path.join(roots[tree], "help.css"))
    for tree, page, src in read_manifest(os.path.join(source, "pages.txt")):
        with open(os.path.join(source, src), encoding="utf-8") as f:
            write_page(roots, tree, page, f.read())
    with open(keymap, encoding="utf-8") as f:
        write_page(roots, "bin", "hotkey/index.htm", f.read())
    decoders = configparser.ConfigParser(interpolation=None)
    decoders.read(os.path.join(source, "decoders.ini"), encoding="utf-8")
    for name in decoders.sections():
        d = decoders[name]
        text = read_sources(repo, d["folder"])
        page = decoder_page(d["title"], d["intro"], settings_fields(text), field_kinds(text))
        for target in d["pages"].split(","):
            tree, path = target.strip().split(":", 1)
            write_page(roots, tree, path.strip(), page)


if __name__ == "__main__":
    main()

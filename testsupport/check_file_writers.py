#!/usr/bin/env python3
"""Holds every file writer of the programs and libraries to the one safe writer.

Every place in the sources of the programs and libraries (not their tests, benchmarks or fuzz
targets) that opens or creates a file for writing, writes a printer's or a library's file by
name, or removes, renames or links a file is either the safe writer itself or named below in
ALLOWED with its reason. A writer that is neither fails the check with its file and line: write
through plat::CSafeFile / plat::WriteFileSafely (platform/core safe_file.h) instead, or, where
that cannot be, add it to the list with the reason. An entry that no longer meets its writer
fails too, so the list stays as short as the sources.

Usage: check_file_writers.py <source folder>
       check_file_writers.py --self-test
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")
# Folders that hold no program or library code.
SKIPPED_PARTS = {"tests", "bench", "fuzz", "testsupport", ".git", "node_modules"}
SKIPPED_PREFIXES = ("build",)

# (kind, pattern). A line may meet several.
WRITERS = [
    ("QFile opened for writing", re.compile(r"\b(QIODevice|QFile|QFileDevice|QSaveFile)::(WriteOnly|ReadWrite|Append|Truncate)\b")),
    ("QSaveFile", re.compile(r"\bQSaveFile\b")),
    ("std::ofstream", re.compile(r"(?<![\w])(std::)?(ofstream|fstream|basic_ofstream|basic_fstream)\b")),
    ("open for writing", re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")),
    ("a new file by name", re.compile(r"(?<![\w.>])(::|std::)?(creat|mkstemps?|mkostemps?|tmpfile|tmpnam)\s*\(")),
    ("QPrinter::setOutputFileName", re.compile(r"\bsetOutputFileName\s*\(")),
    ("a picture or document written by name",
     re.compile(r"\b(QPdfWriter|QImageWriter|QTextDocumentWriter)\b|(\.|->)save\s*\(\s*[^)\s]")),
    ("a workbook written by name", re.compile(r"\bworkbook_new(_opt)?\s*\(")),
    ("a file removed, renamed, copied or linked",
     re.compile(r"\b(fs|std::filesystem|filesystem)::(remove|remove_all|rename|copy|copy_file|create_symlink|"
                r"create_hard_link|resize_file)\s*\(|\bQFile::(remove|rename|copy|link|moveToTrash)\b|"
                r"(\.|->)(removeRecursively|moveToTrash)\s*\(|"
                r"(?<![\w.>])(::|std::)?(unlink|unlinkat|renameat2?|rmdir|linkat|symlink|symlinkat)\s*\(|"
                r"(?<![\w.>])(::|std::)(rename|remove|link|truncate)\s*\(|"
                # without "::", a name that is also a member's or a variable's: a call on a path
                r"(?<![\w.>:])(rename|remove|link|truncate)\s*\([^;)]*(c_str\s*\(|\")")),
]
# fopen and its kin: writing when a mode after the path has w, a or +.
FOPEN = re.compile(r"(?<![\w.>])(std::)?(fopen|fopen64|freopen|fdopen)\s*\(")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
# QSettings writes, in files that use QSettings.
QSETTINGS_WRITE = re.compile(r"(\.|->)(setValue|remove|sync|beginWriteArray)\s*\(")

# The writers that are not the safe writer, each with its reason: (file, what its line holds,
# reason). A file ending in "/" names every file below that folder.
ALLOWED = [
    # The safe writer itself.
    ("platform/core/src/safe_file.cpp", "O_RDWR | O_CREAT | O_EXCL", "the safe writer: its new file"),
    ("platform/core/src/safe_file.cpp", "O_RDWR | O_NOFOLLOW", "the safe writer: a file written in place"),
    ("platform/core/src/safe_file.cpp", "O_WRONLY | O_NOFOLLOW", "the safe writer: a file written in place"),
    ("platform/core/src/safe_file.cpp", "::unlink(m_temp", "the safe writer: its own new file given up"),
    ("platform/core/src/safe_file.cpp", "::rename(m_temp", "the safe writer: the new file takes its name"),
    ("platform/core/src/safe_file.cpp", "::fdopen(m_fd", "the safe writer: a stream on its new file"),
    # The profile: QSettings works on a copy of its own, which the safe writer carries over.
    ("platform/profile/src/profile.cpp", "copy.setValue(", "the profile's working copy, in a folder of the process's own"),
    ("platform/profile/src/profile.cpp", "workingCopy.setValue(", "the profile's working copy, written anew"),
    ("platform/profile/src/profile.cpp", "copy.remove(", "the profile's working copy"),
    ("platform/profile/src/profile.cpp", "workingCopy.sync()", "the profile's working copy"),
    ("platform/profile/src/profile.cpp", "::unlink(copy->work", "the working copy, when its last profile ends"),
    ("platform/profile/src/profile.cpp", "::rmdir(m_folder", "the working copies' own folder, once empty"),
    ("platform/profile/src/profile.cpp", "::link(work", "a second name of the working copy, to read it back"),
    ("platform/profile/src/profile.cpp", "::unlink(check", "that second name"),
    # Printers write by name: the name is the print guard's pipe into a safe file.
    ("velmora/controls/src/print_job.cpp", "setOutputFileName(", "the print guard: its pipe into the safe file, "
                                                                   "a name no file can be made under, the chosen name back"),
    ("velmora/controls/src/print_dialog_cus.cpp", "setOutputFileName(", "the stored choice put back on a printer; "
                                                                         "the print itself goes through the guard"),
    ("ostrana/Impression/src/impression_qt.cpp", "setOutputFileName(", "the pipe into the report's safe file"),
    # Names no file has, and what a write made itself.
    ("velmora/document/src/doc_copy.cpp", "O_WRONLY | O_CREAT | O_EXCL", "a copy takes a name no file has (made exclusively)"),
    ("velmora/document/src/doc_copy.cpp", "::unlink(path", "the copy's own file, removed only while it is the one it made"),
    ("velmora/document/src/doc_project_open.cpp", "unlink(it->path()", "left-over new files of the safe writer "
                                                                       "(its own names, this user's plain files)"),
    ("velmora/export/src/export_road.cpp", "::rmdir(m_plan.folderPath", "the folder the export made, only while empty"),
    ("ostrana/Langue/src/langue.cpp", "::unlink(destination", "the program's own copy of the help in its data folder, "
                                                                "of a language it no longer has"),
    ("ostrana/Reseau/src/selection.cpp", "fs::remove(CheminIni(nom)", "the instrument the user erases (asked first)"),
    # Libraries that write by name, given the safe file's own descriptor.
    ("platform/sheet/src/workbook.cpp", "workbook_new_opt(temp", "libxlsxwriter writes the safe file through its "
                                                                 "descriptor's name"),
    # Devices and standard streams, not files.
    ("platform/sheet/src/workbook.cpp", "open(\"/dev/null\", O_RDWR", "the reader helper's standard streams"),
    ("platform/visa/src/visa_serial.cpp", "O_RDWR | O_NOCTTY", "a serial port"),
    ("DSO/src/serial_port.cpp", "O_RDWR | O_NOCTTY", "a serial port"),
    # Simulators, tools and test libraries: no file of the user's.
    ("platform/visa/src/visa_remap.cpp", "std::ofstream f(path, std::ios::app)", "the remap file the simulators "
                                                                                 "append to (AppendRemapEntry)"),
    ("DSO/sim/", "", "the oscilloscope simulators: their remap entries"),
    ("ostrana/sim/", "", "the box simulator: its transcript, its pseudo-terminal"),
    ("help/tools/", "", "tools of the help build: pages and the PDF manual in the build tree"),
    ("plugins/testsignals/", "", "the test signal library: traces and a peer's input for tests and benchmarks"),
]


def strip_comment(line):
    """The line without its // comment (strings kept)."""
    out, in_string, i = [], False, 0
    while i < len(line):
        c = line[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def writes_by_fopen(line):
    for m in FOPEN.finditer(line):
        rest = line[m.end():]
        if m.group(2) != "fdopen":
            comma = rest.find(",")
            if comma < 0:
                continue
            rest = rest[comma:]
        modes = STRING.findall(rest.split(";")[0])
        if any(set(mode) & set("wa+") for mode in modes):
            return True
    return False


def is_algorithm_remove(line):
    return bool(re.search(r"(?<![\w.>])(std::)?remove\s*\([^;]*\b(begin|cbegin)\s*\(", line))


def findings_in(path, rel):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    uses_qsettings = "QSettings" in text
    found = []
    in_block = False
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw
        if in_block:
            end = line.find("*/")
            if end < 0:
                continue
            line = line[end + 2:]
            in_block = False
        while "/*" in line:
            start = line.find("/*")
            end = line.find("*/", start + 2)
            if end < 0:
                line = line[:start]
                in_block = True
                break
            line = line[:start] + line[end + 2:]
        line = strip_comment(line)
        if not line.strip() or line.lstrip().startswith("#include"):
            continue
        kinds = [kind for kind, pattern in WRITERS if pattern.search(line)]
        if "a file removed, renamed, copied or linked" in kinds and is_algorithm_remove(line):
            kinds.remove("a file removed, renamed, copied or linked")
        if writes_by_fopen(line):
            kinds.append("fopen for writing")
        if uses_qsettings and QSETTINGS_WRITE.search(line):
            kinds.append("a QSettings write")
        if kinds:
            found.append((rel, number, raw.strip(), kinds))
    return found


def scan(root):
    found = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_PARTS and
                         not (rel_folder == "." and d.startswith(SKIPPED_PREFIXES)))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                rel = os.path.normpath(os.path.join(rel_folder, name))
                found.extend(findings_in(os.path.join(folder, name), rel))
    return found


def allowed_by(finding, allowed):
    rel, _, line, _ = finding
    for index, (place, fragment, _) in enumerate(allowed):
        where = rel.startswith(place) if place.endswith("/") else rel == place
        if where and fragment in line:
            return index
    return None


def check(root, allowed):
    """The report's lines: raw writers and entries that meet nothing; empty when all is well."""
    problems, used = [], set()
    for finding in scan(root):
        index = allowed_by(finding, allowed)
        if index is None:
            rel, number, line, kinds = finding
            problems.append(f"{rel}:{number}: {', '.join(kinds)} not through the safe writer: {line}")
        else:
            used.add(index)
    for index, (place, fragment, reason) in enumerate(allowed):
        if index not in used:
            problems.append(f"the list names a writer the sources no longer have: {place} \"{fragment}\" ({reason})")
    return problems


def self_test():
    """The check names each kind of raw writer by file and line, and passes what the list allows."""
    lines = {
        "a.cpp": ['std::ofstream out(path);', 'QFile f(name); f.open(QIODevice::WriteOnly);',
                  'FILE* f = std::fopen(path.c_str(), "a");', 'int fd = ::open(p, O_WRONLY | O_CREAT, 0644);',
                  'std::filesystem::remove(old);', '::rename(a, b);', 'printer.setOutputFileName(name);',
                  'image.save(path);', 'QSaveFile s(path);', 'std::fopen(path, forWriting ? "r+b" : "rb");',
                  'remove(path.c_str());'],
        "b.cpp": ['#include <QSettings>', 'QSettings s(path, QSettings::IniFormat);', 's.setValue("k", 1);'],
        "c.cpp": ['std::ifstream in(path);', 'std::fopen(path, "rb");', 'painter.save();',
                  'v.erase(std::remove(v.begin(), v.end(), 0), v.end());', '// std::ofstream in a comment',
                  '/* ::unlink(x) */ int y = 0;', 'scrollBar->setValue(3);', 'A::A(L& l) : link(l) {}'],
        "tests/t.cpp": ['std::ofstream out(path);'],
        "lib/allowed.cpp": ['std::ofstream f(path, std::ios::app);'],
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, content in lines.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)) or root, exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write("\n".join(content) + "\n")
        allowed = [("lib/allowed.cpp", "std::ios::app", "a test's own"), ("gone.cpp", "x", "stale")]
        problems = check(root, allowed)
    expected = [f"a.cpp:{n}:" for n in range(1, 12)] + ["b.cpp:3:"]
    failures = [e for e in expected if not any(p.startswith(e) for p in problems)]
    unexpected = [p for p in problems if not any(p.startswith(e) for e in expected) and "gone.cpp" not in p]
    if not any("gone.cpp" in p for p in problems):
        failures.append("the stale entry is not reported")
    for f in failures:
        print("self-test: not reported:", f)
    for u in unexpected:
        print("self-test: reported wrongly:", u)
    return 1 if failures or unexpected else 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1], ALLOWED)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} writer(s) outside the safe writer: see testsupport/check_file_writers.py")
        return 1
    print("every file writer goes through the safe writer or is listed with its reason")
    return 0


if __name__ == "__main__":
    sys.exit(main())

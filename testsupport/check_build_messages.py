#!/usr/bin/env python3
"""Checks that the suite's own build printed no warning.

Every compile and link step keeps what it printed beside its output (keep_messages.sh, set as the
build's rule launcher), so the messages of the build as it now stands are in the build folder, those
of steps that a later build did not run again included. A message file of an output the build no
longer makes (a source removed since) does not count. Any warning fails the check, which names it.

Usage: check_build_messages.py <ninja> <build folder>
"""
import os
import subprocess
import sys

SUFFIX = ".messages"


def main():
    ninja, build = sys.argv[1], os.path.abspath(sys.argv[2])
    listed = subprocess.run([ninja, "-C", build, "-t", "targets", "all"], check=True,
                            capture_output=True, text=True).stdout
    outputs = set()
    for line in listed.splitlines():
        name = line.rsplit(": ", 1)[0]
        outputs.add(os.path.normpath(os.path.join(build, name)))
    found = []
    for folder, _, files in os.walk(build):
        for f in files:
            if not f.endswith(SUFFIX):
                continue
            path = os.path.join(folder, f)
            if os.path.normpath(path[:-len(SUFFIX)]) not in outputs:
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                lines = text.read().splitlines()
            if any("warning:" in line for line in lines):
                found.append((os.path.relpath(path[:-len(SUFFIX)], build), lines))
    for output, lines in sorted(found):
        print(f"{output}:")
        for line in lines:
            print("    " + line)
    if found:
        print(f"{len(found)} step(s) of the build printed a warning")
        return 1
    print("the build printed no warning")
    return 0


if __name__ == "__main__":
    sys.exit(main())

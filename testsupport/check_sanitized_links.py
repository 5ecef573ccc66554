#!/usr/bin/env python3
"""Checks in the build graph how each sanitizer program is linked.

A sanitizer program links the instrumented copies of the libraries it watches and test cases
compiled as plain test code (shared with a test program). Of an inline function or a template that
both compile, the linker keeps the first copy on the line: the instrumented objects must come
first, or the program would run the plain copy of code the sanitizers are there to watch. Every
such program must hold instrumented objects at all.

Usage: check_sanitized_links.py <ninja> <build folder>
From the manifest alone (ninja's tools read no build log), so it may run while a build goes on.
"""
import re
import subprocess
import sys


def ninja(ninja_program, build, *args):
    return subprocess.run([ninja_program, "-C", build, "-t", *args], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def faults_of_link(program, command):
    """What is wrong with one program's link command (empty when nothing is)."""
    objects = [w for w in command.split() if w.endswith(".o")]
    instrumented = [i for i, o in enumerate(objects) if "_sanitized.dir/" in o]
    plain = [i for i, o in enumerate(objects) if "_sanitized.dir/" not in o]
    if not instrumented:
        return [f"{program}: links no instrumented object"]
    if plain and min(plain) < max(instrumented):
        first = objects[min(plain)]
        return [f"{program}: {first} comes before the instrumented object {objects[max(instrumented)]}"]
    return []


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        return self_test()
    ninja_program, build = sys.argv[1], sys.argv[2]
    programs = sorted(line.split(":", 1)[0] for line in ninja(ninja_program, build, "targets", "all")
                      if re.search(r"_asan_tests: CXX_EXECUTABLE_LINKER", line))
    if not programs:
        print("no sanitizer program in the build graph")
        return 1
    # Every command the programs need, in one reading of the manifest; a link is the one that
    # writes the program without compiling.
    commands = ninja(ninja_program, build, "commands", *programs)
    faults = []
    for program in programs:
        links = [c for c in commands if " -c " not in c and re.search(r" -o " + re.escape(program) + r"(\s|$)", c)]
        if not links:
            faults.append(f"{program}: no link command found")
            continue
        faults += faults_of_link(program, links[-1])
    for f in faults:
        print(f)
    print(f"{len(programs)} sanitizer programs, {len(faults)} faults")
    return 1 if faults else 0


def self_test():
    """The check on link lines of its own: a good one, cases first, none instrumented."""
    good = "c++ -fsanitize=address a_sanitized.dir/x.o b_sanitized.dir/y.o cases.dir/z.o -o p"
    cases_first = "c++ -fsanitize=address cases.dir/z.o a_sanitized.dir/x.o -o p"
    none = "c++ -fsanitize=address cases.dir/z.o -o p"
    ok = (faults_of_link("p", good) == [] and len(faults_of_link("p", cases_first)) == 1
          and len(faults_of_link("p", none)) == 1)
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

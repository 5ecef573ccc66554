#!/usr/bin/env python3
"""Checks in the build graph that the targets run.sh builds bring what their programs load.

run.sh builds only a program's targets ("--target velmora", the dso and ostrana roads), so every
file staged for a program must be reached from them: the decoder plug-ins, the DSO module, the
VISA libraries, the option file, the help set, Ostrana's bitmaps. A staged file that no road
reaches is a file a fresh clone's ./run.sh does not deliver.

Usage: check_program_targets.py <ninja> <build folder>
"""
import fnmatch
import os
import re
import subprocess
import sys

HELP_STAMP = "help/help.stamp"
BIN = "stage/opt/velmora/bin/"

# Staged files that belong to another program's road, or to programs outside the suite.
NOT_VELMORA = [BIN + "ostrana", BIN + "ostrana-sim", BIN + "dso-sim", BIN + "bitmap/*",
               "stage/opt/velmora/sim/*",
               BIN + "libbuscore.so", BIN + "libusblink.so"]  # for outside programs
OSTRANA = [BIN + "ostrana", BIN + "ostrana-sim", BIN + "bitmap/*"]


def ninja(tool, *args):
    out = subprocess.run([NINJA, "-C", BUILD, "-t", tool, *args], check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()


def reachable(targets):
    """Every node the targets depend on, order-only dependencies included.

    From the manifest alone (ninja's graph tool reads no build or deps log), so the check may run
    while another build goes on in the same folder."""
    seen = set(targets)
    for line in ninja("graph", *targets):
        node = re.match(r'^"0x[0-9a-f]+" \[label="(.*)"\]$', line)
        if node and not os.path.isabs(node.group(1)):
            seen.add(node.group(1))
    return seen


def roads():
    """The target lists of run.sh's three roads, by the program each starts."""
    run_sh = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run.sh")
    found = {}
    for line in open(run_sh, encoding="utf-8"):
        if "--target" not in line:
            continue
        targets = line.split("--target", 1)[1].split()
        name = "dso" if "dso-sim" in targets else "ostrana" if "ostrana" in targets else "velmora"
        found[name] = targets
    return found


def main():
    staged = sorted(path for path in (line.split(":", 1)[0] for line in ninja("targets", "all"))
                    if path.startswith("stage/"))
    matches = lambda path, patterns: any(fnmatch.fnmatch(path, p) for p in patterns)
    velmora_needs = [p for p in staged if not matches(p, NOT_VELMORA)] + [HELP_STAMP]
    needs = {
        "velmora": velmora_needs,
        "dso": velmora_needs + [p for p in staged if matches(p, [BIN + "dso-sim", "stage/opt/velmora/sim/*"])],
        "ostrana": [p for p in staged if matches(p, OSTRANA)] + [HELP_STAMP],
    }
    failures = 0
    found = roads()
    for road, required in needs.items():
        if road not in found:
            print(f"run.sh builds no targets for the {road} road")
            failures += 1
            continue
        graph = reachable(found[road])
        missing = [p for p in required if p not in graph]
        for path in missing:
            print(f"{road} road ({' '.join(found[road])}) does not build {path}")
        failures += len(missing)
        print(f"{road} road: {len(required) - len(missing)} of {len(required)} staged files brought")
    plugins = [p for p in velmora_needs if p.startswith("stage/Protocol_PlugInsA/")]
    if not plugins:
        print("no decoder plug-in is staged")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    NINJA, BUILD = sys.argv[1], sys.argv[2]
    sys.exit(main())

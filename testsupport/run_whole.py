#!/usr/bin/env python3
"""Runs every test program whole (all its cases in one process), side by side.

Usage: run_whole.py <build folder> <jobs> <log folder> [program arguments...]

The programs come from <build>/test_programs.txt (name|program|working folder|data folder).
The longest first, by the case times CTest kept from its last run, so that the slowest does
not start last. Each program writes <log folder>/<name>.log; a failing one's log is printed.
A program that hangs is stopped after ten minutes. Exits 1 when any program failed.
"""
import collections
import concurrent.futures
import json
import os
import subprocess
import sys
import time

LIMIT_S = 600


def case_costs(build):
    """Seconds each program's cases took in CTest's last run, by program path."""
    costs = collections.Counter()
    try:
        shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                               check=True).stdout
        program_of = {t["name"]: t["command"][0] for t in json.loads(shown).get("tests", []) if t.get("command")}
        with open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")) as f:
            for line in f:
                parts = line.rsplit(" ", 2)
                if len(parts) == 3 and parts[0] in program_of:
                    costs[program_of[parts[0]]] += float(parts[2])
    except (OSError, ValueError, subprocess.CalledProcessError):
        pass
    return costs


def run(entry, logs, extra):
    name, program, workdir, data = entry
    log = os.path.join(logs, name + ".log")
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"), VELMORA_TEST_DATA=data)
    start = time.monotonic()
    with open(log, "w") as out:
        try:
            code = subprocess.run([program, "--gtest_brief=1", *extra], cwd=workdir, env=env, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=LIMIT_S).returncode
        except subprocess.TimeoutExpired:
            out.write(f"\nstopped: still running after {LIMIT_S} s\n")
            code = -1
    return name, code, time.monotonic() - start, log


def main():
    build, jobs, logs, extra = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    os.makedirs(logs, exist_ok=True)
    with open(os.path.join(build, "test_programs.txt")) as f:
        entries = [tuple(line.rstrip("\n").split("|")) for line in f if line.strip()]
    costs = case_costs(build)
    entries.sort(key=lambda e: -costs.get(e[1], 0.0))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(jobs, 1)) as pool:
        for name, code, took, log in pool.map(lambda e: run(e, logs, extra), entries):
            if code == 0:
                passed = [l for l in open(log, errors="replace") if l.startswith("[  PASSED  ]")]
                print(f"{name}: {passed[-1].strip() if passed else 'passed'} ({took:.0f} s)", flush=True)
            else:
                failed.append(name)
                print(f"FAILED (whole, exit {code}, {took:.0f} s): {name}", flush=True)
                with open(log, errors="replace") as f:
                    lines = f.readlines()
                sys.stdout.writelines(lines[-300:])
                sys.stdout.flush()
    print(f"{len(entries) - len(failed)} of {len(entries)} test programs passed whole"
          + (": failed " + " ".join(failed) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

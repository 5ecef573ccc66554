#!/usr/bin/env python3
"""Runs every test program whole (all its cases in one process), side by side.

Usage: run_whole.py [--locale <name>] [--sanitized <list> <log folder> <data folder> [--after <built>]]
                    <build folder> <jobs> <log folder> [program arguments...]

The programs come from <build>/test_programs.txt (name|program|working folder|data folder), each
under LC_ALL=<name> when --locale names one. --sanitized adds the sanitizer programs of <list>
(paths below the build folder, one a line) to the same pool of jobs: each runs in the
environment's own locale from the current folder, with <data folder> as its test data and
UndefinedBehaviorSanitizer's stack traces on, into <its log folder>/<program>.log. With --after,
they start once that file holds their build's exit status and its end time (0: built; else each
fails unrun), so the pool may start while they build; a program built ahead of the others starts
once <built>.<program name> holds its own.
The longest first, by the case times CTest kept from its last run (a sanitizer program by those
of the cases it lists, times the sanitizers' slowdown; without them the programs known to be
longest), so that the slowest does not start last. Each program writes <log folder>/<name>.log;
a failing one's log is printed. A program that hangs is stopped after ten minutes. Exits 1 when
any program failed.
"""
import collections
import concurrent.futures
import json
import os
import queue
import subprocess
import sys
import threading
import time

LIMIT_S = 600
# How much longer a case runs in a sanitizer program (unoptimised, instrumented) than in CTest.
SANITIZED_SLOWDOWN = 4.0
# Without CTest's times (a fresh build whose CTest pass runs beside this one), these start first,
# as soon as they can, in this order: the longest whole runs on two cores (the dialog sweep, the
# window walk and the program roads, about two and a half minutes each), then the UART decoder's
# sanitizer program once it is built, and the next longest.
KNOWN_LONGEST = ["velmora_program_walk_gui_tests", "velmora_program_gui_tests", "velmora_program_sweep_gui_tests",
                 "plugins/uart/uartmod_decoder_asan_tests", "ostrana_spine_gui_tests", "ostrana_spine_tests",
                 "velmora_document_tests", "velmora/document/velmora_document_files_asan_tests"]


def hinted(entry):
    """An entry's cost, from the list above where CTest's times give none."""
    if entry.cost == 0.0 and entry.name in KNOWN_LONGEST:
        return float(len(KNOWN_LONGEST) - KNOWN_LONGEST.index(entry.name)) * 1e-6
    return entry.cost


def case_costs(build):
    """Seconds each program's cases took in CTest's last run, by program path, and by case name."""
    costs = collections.Counter()
    by_case = {}
    cost_data = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if not os.path.exists(cost_data):
        return costs, by_case  # no CTest run yet: nothing to ask CTest, whose listing may be under way
    try:
        shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                               check=True).stdout
        program_of = {t["name"]: t["command"][0] for t in json.loads(shown).get("tests", []) if t.get("command")}
        with open(cost_data) as f:
            for line in f:
                parts = line.rsplit(" ", 2)
                if len(parts) == 3 and parts[0] in program_of:
                    costs[program_of[parts[0]]] += float(parts[2])
                    by_case[parts[0]] = float(parts[2])
    except (OSError, ValueError, subprocess.CalledProcessError):
        pass
    return costs, by_case


def listed_cases(program, env):
    """The case names ("Suite.Case") a test program lists."""
    try:
        out = subprocess.run([program, "--gtest_list_tests"], env=env, capture_output=True, text=True,
                             timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    names, suite = [], ""
    for line in out.splitlines():
        text = line.split("#", 1)[0].rstrip()
        if not text:
            continue
        if not line.startswith(" "):
            suite = text.strip()
        elif suite:
            names.append(suite + text.strip())
    return names


class Entry:
    def __init__(self, name, program, workdir, env, log, sanitized):
        self.name, self.program, self.workdir, self.env, self.log = name, program, workdir, env, log
        self.sanitized = sanitized
        self.cost = 0.0


def build_status(path):
    """The exit status a build wrote to the file, None while it has written none."""
    try:
        with open(path) as f:
            words = f.read().split()
        return int(words[0]) if len(words) == 2 else None
    except (OSError, ValueError):
        return None


def program_built(built, entry):
    """The exit status of the sanitizer program's build: its own when it was built ahead of the
    others, else that of them all; None while neither is known."""
    own = build_status(f"{built}.{os.path.basename(entry.program)}")
    return own if own is not None else build_status(built)


class Pool:
    """Hands the entries to the jobs in their order, an entry held back until it is ready."""

    def __init__(self, entries, built):
        self.waiting, self.built = list(entries), built
        self.lock = threading.Lock()

    def ready(self, entry):
        return not entry.sanitized or self.built is None or program_built(self.built, entry) is not None

    def take(self):
        while True:
            with self.lock:
                if not self.waiting:
                    return None
                for i, e in enumerate(self.waiting):
                    if self.ready(e):
                        return self.waiting.pop(i)
            time.sleep(1)


def run(entry, extra, built):
    start = time.monotonic()
    if entry.sanitized and built is not None and program_built(built, entry) != 0:
        with open(entry.log, "w") as out:
            out.write("not run: the sanitizer programs' build failed\n")
        return entry, -1, 0.0
    with open(entry.log, "w") as out:
        try:
            code = subprocess.run([entry.program, "--gtest_brief=1", *extra], cwd=entry.workdir, env=entry.env,
                                  stdout=out, stderr=subprocess.STDOUT, timeout=LIMIT_S).returncode
        except subprocess.TimeoutExpired:
            out.write(f"\nstopped: still running after {LIMIT_S} s\n")
            code = -1
        except OSError as e:
            out.write(f"\nnot started: {e}\n")
            code = -1
    return entry, code, time.monotonic() - start


def main(argv):
    locale, sanitized, built = None, None, None
    while argv and argv[0].startswith("--"):
        if argv[0] == "--locale":
            locale, argv = argv[1], argv[2:]
        elif argv[0] == "--sanitized":
            sanitized, argv = tuple(argv[1:4]), argv[4:]
        elif argv[0] == "--after":
            built, argv = argv[1], argv[2:]
        else:
            break
    build, jobs, logs, extra = argv[0], int(argv[1]), argv[2], argv[3:]
    os.makedirs(logs, exist_ok=True)
    costs, by_case = case_costs(build)
    entries = []
    with open(os.path.join(build, "test_programs.txt")) as f:
        for line in f:
            if not line.strip():
                continue
            name, program, workdir, data = line.rstrip("\n").split("|")
            env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                       VELMORA_TEST_DATA=data)
            if locale:
                env["LC_ALL"] = locale
            e = Entry(name, program, workdir, env, os.path.join(logs, name + ".log"), False)
            e.cost = costs.get(program, 0.0)
            entries.append(e)
    if sanitized:
        listing, sanitized_logs, data = sanitized
        os.makedirs(sanitized_logs, exist_ok=True)
        env = dict(os.environ, VELMORA_TEST_DATA=data, UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
        with open(listing) as f:
            added = [Entry(path, os.path.abspath(os.path.join(build, path)), os.getcwd(), env,
                           os.path.join(sanitized_logs, os.path.basename(path) + ".log"), True)
                     for path in (line.strip() for line in f) if path]
        # A program still to be built lists nothing yet: it keeps the cost 0 and comes last.
        if built is None or build_status(built) is not None:
            with concurrent.futures.ThreadPoolExecutor(max_workers=max(jobs, 1)) as pool:
                for e, cases in zip(added, pool.map(lambda e: listed_cases(e.program, e.env), added)):
                    e.cost = SANITIZED_SLOWDOWN * sum(by_case.get(c, 0.0) for c in cases)
        entries += added
    entries.sort(key=lambda e: -hinted(e))
    failed = {False: [], True: []}
    count = collections.Counter(e.sanitized for e in entries)
    took_all = collections.Counter()
    pool = Pool(entries, built)
    done = queue.Queue()

    def job():
        while (entry := pool.take()) is not None:
            done.put(run(entry, extra, built))

    workers = [threading.Thread(target=job) for _ in range(max(jobs, 1))]
    for w in workers:
        w.start()
    for _ in entries:
        entry, code, took = done.get()
        took_all[entry.sanitized] += took
        kind = "sanitizer program" if entry.sanitized else "whole"
        if code == 0:
            passed = [l for l in open(entry.log, errors="replace") if l.startswith("[  PASSED  ]")]
            print(f"{entry.name}: {passed[-1].strip() if passed else 'passed'} ({took:.0f} s)", flush=True)
        else:
            failed[entry.sanitized].append(entry.name)
            print(f"FAILED ({kind}, exit {code}, {took:.0f} s): {entry.name}", flush=True)
            with open(entry.log, errors="replace") as f:
                lines = f.readlines()
            sys.stdout.writelines(lines[-300:])
            sys.stdout.flush()
    for w in workers:
        w.join()
    print(f"{count[False] - len(failed[False])} of {count[False]} test programs passed whole"
          + (f" under {locale}" if locale else "") + f" ({took_all[False]:.0f} s of program time)"
          + (": failed " + " ".join(failed[False]) if failed[False] else ""))
    if sanitized:
        print(f"{count[True] - len(failed[True])} of {count[True]} sanitizer programs passed"
              f" ({took_all[True]:.0f} s of program time)"
              + (": failed " + " ".join(failed[True]) if failed[True] else ""))
    return 1 if failed[False] or failed[True] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

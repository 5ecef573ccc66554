#!/usr/bin/env python3
"""Checks our vertical CSV waveform exports against sigrok-cli on the same
capture: "All Data" equals sigrok's csv output without dedup, row by row and
channel by channel; the run starts of "Sampling Changed Dot" equal sigrok's
rows with dedup. Both files are read with Python's csv module. Our label
column, the "U" rows of the invalid lead-in and the bus columns are skipped.
Exits 77 (skipped) without sigrok-cli.

Usage: wave_peer_check.py <wave_peer_writer>"""
import csv
import pathlib
import shutil
import subprocess
import sys
import tempfile


def our_rows(path, channels):
    """The level rows of one of our CSV tables, in the channels' order."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    at = next(i for i, r in enumerate(rows) if r and r[0] in ("//Channel name", "////Channel name:"))
    heading = rows[at]
    columns = {}
    for i, name in enumerate(heading):
        if name.startswith("| "):
            continue  # bus columns are not compared
        columns[name.lstrip("*")] = i
    index = [columns["D%d" % c] for c in range(channels)]
    out = []
    for r in rows[at + 1:]:
        if not r:
            continue
        cells = [r[i] for i in index]
        if "U" in cells:
            continue  # the invalid lead-in
        out.append([int(c, 16) for c in cells])
    return out


def sigrok_rows(binary, channels, dedup):
    options = "csv:header=false:label=channel:dedup=%s:time=true" % ("true" if dedup else "false")
    text = subprocess.run(
        ["sigrok-cli", "-i", str(binary), "-I", "binary:numchannels=%d:samplerate=1000000" % channels,
         "-O", options], check=True, capture_output=True, text=True).stdout
    rows = list(csv.reader(text.splitlines()))
    rows = [r for r in rows if r and r[0] != "Time" and not r[0].startswith(("META", ";"))]
    levels = [[int(v) for v in r[1:1 + channels]] for r in rows]
    if dedup:
        # sigrok repeats the last sample at the end; a run start differs from the one before.
        merged = []
        for r in levels:
            if not merged or merged[-1] != r:
                merged.append(r)
        levels = merged
    return levels


def main():
    if shutil.which("sigrok-cli") is None:
        print("sigrok-cli not found: skipped")
        return 77
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        samples, lead, channels = map(int, subprocess.run(
            [writer, str(folder)], check=True, capture_output=True, text=True).stdout.split())
        failures = []
        ours = our_rows(folder / "all.csv", channels)
        theirs = sigrok_rows(folder / "capture.bin", channels, False)
        if len(ours) != samples - lead:
            failures.append("All Data: %d rows for %d valid samples" % (len(ours), samples - lead))
        if ours != theirs:
            first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
            failures.append("All Data differs from sigrok at valid sample %d" % first)
        ours = our_rows(folder / "changed.csv", channels)
        theirs = sigrok_rows(folder / "capture.bin", channels, True)
        if ours != theirs:
            first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
            failures.append("Sampling Changed Dot: %d runs, sigrok %d; first difference at run %d"
                            % (len(ours), len(theirs), first))
        for f in failures:
            print(f)
        if not failures:
            print("%d samples, %d runs: equal to sigrok-cli" % (samples - lead, len(ours)))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

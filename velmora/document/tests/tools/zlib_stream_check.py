#!/usr/bin/env python3
"""Reads the sample-block zlib streams that zlib_stream_writer makes on worker
threads back with Python's zlib: each one must inflate, as one stream with
nothing after it, to exactly the bytes it was made from; so must the sample
block inside a saved project file.

Usage: zlib_stream_check.py <zlib_stream_writer>"""
import pathlib
import struct
import subprocess
import sys
import tempfile
import zlib

# In a project file: version and header (300 bytes), then the document block's
# DOUBLE, five DWORDs and a BYTE before the raw size R and the stream length L.
SAMPLE_SIZE_AT = 329


def one_stream(z):
    """The bytes of z inflated as a single zlib stream that ends where z ends."""
    d = zlib.decompressobj()
    out = d.decompress(z) + d.flush()
    if not d.eof:
        raise AssertionError("the stream does not end")
    if d.unused_data:
        raise AssertionError("%d bytes after the stream" % len(d.unused_data))
    return out


def main():
    writer = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        subprocess.run([writer, str(folder)], check=True)
        streams = sorted(folder.glob("*.z"))
        if len(streams) < 5:
            failures.append("only %d streams written" % len(streams))
        for z in streams:
            raw = z.with_suffix(".raw").read_bytes()
            data = z.read_bytes()
            try:
                if zlib.decompress(data) != raw or one_stream(data) != raw:
                    failures.append("%s: other bytes" % z.stem)
            except (zlib.error, AssertionError) as e:
                failures.append("%s: %s" % (z.stem, e))
        project = (folder / "project.qvs").read_bytes()
        expected = (folder / "project.raw").read_bytes()
        r, l = struct.unpack_from("<II", project, SAMPLE_SIZE_AT)
        block = project[SAMPLE_SIZE_AT + 8:SAMPLE_SIZE_AT + 8 + l]
        try:
            got = one_stream(block)
            if len(got) != r or got != expected:
                failures.append("project: the sample block inflates to other bytes")
        except (zlib.error, AssertionError) as e:
            failures.append("project: %s" % e)
    for f in failures:
        print("FAILED", f)
    if not failures:
        print("every stream reads back byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes samples_level9.zlib: 4096 bytes of sample memory (byte i = (i * 7) % 251)
compressed by Python's zlib at level 9, for the project-file test that reads a
stream made by another producer."""
import os
import zlib

data = bytes((i * 7) % 251 for i in range(4096))
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "samples_level9.zlib"), "wb") as f:
    f.write(zlib.compress(data, 9))

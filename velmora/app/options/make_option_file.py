#!/usr/bin/env python3
"""Writes the model option file (442 bytes, little-endian) of the one model.

Layout: int32, int32, uint16, 8 x int32, 50 x int32 switches, 50 x int32 limits.
The switch and limit values below are this model's feature set.
"""
import struct
import sys

MODEL_ID = 28944  # "KV2900-PC"

# Feature switches by index (non-zero = offered).
SWITCHES = {
    0: 1,   # trigger pages: extended conditions
    1: 1,   # "Sawtooth Waveform"
    2: 1,   # "Noise Filter ..."
    3: 1,   # sampling setup control
    4: 1,   # compression
    5: 1,   # "Signal Filter Setup..." and channel enable buttons
    6: 1,   # sampling setup and trigger pages
    7: 1,   # signal filter setup dialog
    8: 1,   # "Find Data Value ..." and "Find Pulse Width..."
    10: 1,  # trigger position 0-100 %
    11: 1,  # "Select an Analytic Range"
    12: 1,  # "Statistics Window..."
    13: 1, 14: 1, 15: 1,  # main frame tools
    21: 1,  # bus trigger sheet
    25: 1,  # waveform view extras
}

# Model limits by index.
LIMITS = {
    0: 16,  # channel count offered by number edits and trigger pages
    1: 7,   # noise-filter clock choices less one
    2: 255, # upper bound of counts and filter values
    3: 16,  # value shown by the signal filter setup
    4: 100, # largest row height (and font size) the boxes accept
}


def option_bytes():
    out = struct.pack('<iiH', 10000, 30000, MODEL_ID)
    out += struct.pack('<8i', *range(8))
    out += struct.pack('<50i', *[SWITCHES.get(i, 0) for i in range(50)])
    out += struct.pack('<50i', *[LIMITS.get(i, 0) for i in range(50)])
    assert len(out) == 442
    return out


if __name__ == '__main__':
    with open(sys.argv[1], 'wb') as f:
        f.write(option_bytes())

#!/usr/bin/env python3
"""Writes the god's sprite animation record (the library's byte-coded format, big-endian).

The sheet (texture story/god_sheet.png) holds two cells of 200 x 240: wings down and wings up. Action 0
flaps slowly and loops; action 1 is a quick flutter played once when the god speaks up. The object's
position is the middle of the cloud's bottom edge.
    god_anime.py OUTPUT
"""
import os
import struct
import sys

CELL_W, CELL_H = 200, 240
ACTIONS = [
    [(0, 8), (1, 8)],                          # hover: eight frames each way
    [(1, 3), (0, 3), (1, 3), (0, 3), (1, 3)],  # flutter
]


def record():
    out = bytearray()
    out += bytes([2]) + bytes([0, 0, CELL_W, CELL_H]) + bytes([CELL_W, 0, CELL_W, CELL_H])  # modules
    out += bytes([0])  # no corrections: every value fits a byte
    out += bytes([2])  # frames: one sprite each, no hit rectangles
    for k in range(2):
        out += struct.pack(">hB", k, 1) + bytes(8)
    out += struct.pack(">h", 2)  # sprites
    for k in range(2):
        out += struct.pack(">Bhhb", k, -CELL_W // 2, -CELL_H, 0)
    out += bytes([len(ACTIONS)])
    first = 0
    for runs in ACTIONS:
        length = sum(n for _, n in runs)
        out += struct.pack(">hBBB", first, length, 0, 0)
        first += length
    out += struct.pack(">h", first)  # sequence steps
    for runs in ACTIONS:
        for frame, count in runs:
            out += bytes([frame, count])
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: god_anime.py OUTPUT")
    tmp = sys.argv[1] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(record())
    os.replace(tmp, sys.argv[1])


if __name__ == "__main__":
    main()

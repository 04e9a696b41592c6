#!/usr/bin/env python3
"""Lays out every small dish picture with its number and name on one sheet, to check the set at a glance.

Writes an SVG with the pictures embedded, then renders it to PNG with rsvg-convert.
"""
import argparse
import base64
import os
import subprocess
import sys
from xml.sax.saxutils import escape

COLUMNS = 6
CELL_W, CELL_H = 180, 196
ICON = 128
MARGIN = 24
TITLE_H = 56
SMALL_DIR = "TamagoGame/MesiImage/Small"
FONT = "Noto Sans CJK JP"


def read_dishes(path):
    """Returns (id, file name, Japanese name, Chinese name) rows; '#' lines are comments."""
    dishes = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4:
                raise ValueError(f"{path}:{number}: expected 4 tab-separated fields, got {len(fields)}")
            dishes.append(tuple(fields))
    return dishes


def embedded_png(path):
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def cell(index, label, caption, href):
    col, row = index % COLUMNS, index // COLUMNS
    x = MARGIN + col * CELL_W
    y = MARGIN + TITLE_H + row * CELL_H
    ix = x + (CELL_W - ICON) // 2
    parts = [f'<rect x="{x + 4}" y="{y}" width="{CELL_W - 8}" height="{CELL_H - 8}" rx="12" fill="#fff6e0"/>']
    if href:
        parts.append(f'<image x="{ix}" y="{y + 6}" width="{ICON}" height="{ICON}" href="{href}"/>')
    else:
        parts.append(f'<rect x="{ix}" y="{y + 6}" width="{ICON}" height="{ICON}" rx="8" fill="none" '
                     f'stroke="#e5533d" stroke-width="3" stroke-dasharray="8 6"/>')
        parts.append(f'<text x="{x + CELL_W / 2}" y="{y + 6 + ICON / 2 + 6}" text-anchor="middle" '
                     f'font-family="{FONT}" font-size="16" fill="#e5533d">missing</text>')
    parts.append(f'<text x="{x + CELL_W / 2}" y="{y + ICON + 28}" text-anchor="middle" font-family="{FONT}" '
                 f'font-weight="bold" font-size="15" fill="#5a3a22">{escape(label)}</text>')
    parts.append(f'<text x="{x + CELL_W / 2}" y="{y + ICON + 48}" text-anchor="middle" font-family="{FONT}" '
                 f'font-size="14" fill="#5a3a22">{escape(caption)}</text>')
    return parts


def build_svg(resources, dishes):
    """Returns the sheet's SVG text and the names of the pictures that were not found."""
    body, missing = [], []
    for index, (dish_id, file_name, name_ja, _name_tc) in enumerate(dishes):
        picture = os.path.join(resources, SMALL_DIR, file_name + "_小.png")
        href = embedded_png(picture)
        if href is None:
            missing.append(picture)
        body += cell(index, dish_id, name_ja, href)
    locked = os.path.join(resources, SMALL_DIR, "locked.png")
    locked_href = embedded_png(locked)
    if locked_href is None:
        missing.append(locked)
    body += cell(len(dishes), "--", "locked", locked_href)

    rows = (len(dishes) + 1 + COLUMNS - 1) // COLUMNS
    width = 2 * MARGIN + COLUMNS * CELL_W
    height = 2 * MARGIN + TITLE_H + rows * CELL_H
    head = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">',
        f'<rect width="{width}" height="{height}" fill="#fbe3c4"/>',
        f'<text x="{MARGIN + 4}" y="{MARGIN + 34}" font-family="{FONT}" font-weight="bold" font-size="28" '
        f'fill="#5a3a22">Egg dishes: {len(dishes)} pictures at {ICON} px</text>',
    ]
    return "\n".join(head + body + ["</svg>", ""]), missing


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--resources", required=True, help="folder holding TamagoGame/MesiImage")
    parser.add_argument("--dishes", required=True,
                        help="the dish list the build makes from the dishes' table (build/generated/dishes.tsv)")
    parser.add_argument("--rsvg", default="rsvg-convert", help="rsvg-convert program")
    parser.add_argument("--out", required=True, help="PNG to write; the SVG is written beside it")
    args = parser.parse_args(argv)

    dishes = read_dishes(args.dishes)
    svg, missing = build_svg(args.resources, dishes)
    svg_path = os.path.splitext(args.out)[0] + ".svg"
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg)
    subprocess.run([args.rsvg, "-o", args.out, svg_path], check=True)
    for path in missing:
        print(f"contactsheet: not found: {path}", file=sys.stderr)
    print(f"contactsheet: wrote {args.out}, {len(missing)} picture(s) missing")
    return 0


if __name__ == "__main__":
    sys.exit(main())

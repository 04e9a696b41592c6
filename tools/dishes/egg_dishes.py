#!/usr/bin/env python3
"""Makes everything the build needs to know about the egg dishes from their one table
(game/dishes/EggDishes.tsv), into a folder of the build:
    game/progress/EggDishFlags.h   the dish count and the save's flag base, for progress and dishes
    game/dishes/EggDishTable.cpp   the catalogue's rows: score band, pictures, names, descriptions
    dish_manifest.txt              the picture manifest's lines of the dish pictures
    dishes.tsv                     the contact sheet's list (number, picture, names)
    egg_dishes.py TABLE OUTDIR
A file whose text is unchanged is left alone, so a configure that changes nothing rebuilds nothing.
The table is checked first; a fault names its line and writes nothing.
"""
import os
import sys

COLUMNS = 10
PICTURES = "TamagoGame/MesiImage"


def fail(path, number, why):
    sys.exit(f"{path}:{number}: {why}")


def read_table(path):
    flag_base = None
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "flag-base":
                if len(fields) != 2 or not fields[1].isdigit() or flag_base is not None:
                    fail(path, number, "expected one line 'flag-base<TAB><number>'")
                flag_base = int(fields[1])
                continue
            if len(fields) != COLUMNS:
                fail(path, number, f"expected {COLUMNS} tab-separated columns, found {len(fields)}")
            if any(not x.strip() for x in fields):
                fail(path, number, "a column is empty")
            if not fields[0].isdigit():
                fail(path, number, f"the score '{fields[0]}' is not a number")
            score = int(fields[0])
            if rows and score <= rows[-1]["score"]:
                fail(path, number, "scores must rise from row to row (a dish is the highest band reached)")
            if not rows and score != 0:
                fail(path, number, "the first dish is earned from score 0")
            if any(c in fields[1] for c in "/\\ ") or fields[1].startswith("."):
                fail(path, number, f"the picture name '{fields[1]}' must be a plain file name")
            if any(r["picture"] == fields[1] for r in rows):
                fail(path, number, f"the picture name '{fields[1]}' is used twice")
            for x in fields:
                if '"' in x or "\\" in x:
                    fail(path, number, "quotes and backslashes are not allowed in the table")
            rows.append({"score": score, "picture": fields[1], "names": fields[2:4],
                         "info": ["\n".join(fields[4:7]), "\n".join(fields[7:10])]})
    if flag_base is None:
        sys.exit(f"{path}: no 'flag-base' line")
    if not rows:
        sys.exit(f"{path}: no dishes")
    return flag_base, rows


def c_string(text):
    return '"' + text.replace("\n", "\\n") + '"'


def flags_header(flag_base, rows):
    return f"""// Made by tools/dishes/egg_dishes.py from game/dishes/EggDishes.tsv; edit the table, not this file.
// The number of egg dishes and where their flags start in the save: dish n is flag kDishFlagBase + n.
#pragma once

#include <cstdint>

namespace tamago {{

inline constexpr int kEggDishCount = {len(rows)};
inline constexpr int32_t kDishFlagBase = {flag_base};

}}  // namespace tamago
"""


def table_source(rows):
    lines = [
        "// Made by tools/dishes/egg_dishes.py from game/dishes/EggDishes.tsv; edit the table, not this file.",
        '#include "game/dishes/EggDishTable.h"',
        "",
        "namespace tamago {",
        "",
        "const EggDishRow kEggDishRows[kEggDishCount] = {",
    ]
    for n, r in enumerate(rows):
        lines.append(f"    /* {n:02d} */ {{{r['score']}, {c_string(r['picture'])}, "
                     f"{{{c_string(r['names'][0])}, {c_string(r['names'][1])}}}, "
                     f"{{{c_string(r['info'][0])}, {c_string(r['info'][1])}}}}},")
    lines += ["};", "", "}  // namespace tamago", ""]
    return "\n".join(lines)


def manifest_lines(rows):
    out = ["# Made by tools/dishes/egg_dishes.py from game/dishes/EggDishes.tsv: each dish's big and small picture."]
    for n, r in enumerate(rows):
        out.append(f"dishes/{n:02d}.svg {PICTURES}/Big/{r['picture']}.png 512 512")
        out.append(f"dishes/{n:02d}.svg {PICTURES}/Small/{r['picture']}_小.png 128 128")
    return "\n".join(out) + "\n"


def sheet_list(rows):
    out = ["# Made by tools/dishes/egg_dishes.py: id, picture base name, Japanese name, Traditional Chinese name."]
    for n, r in enumerate(rows):
        out.append("\t".join([f"{n:02d}", r["picture"], r["names"][0], r["names"][1]]))
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: egg_dishes.py TABLE OUTDIR")
    table, out = sys.argv[1], sys.argv[2]
    flag_base, rows = read_table(table)
    write_if_changed(os.path.join(out, "game", "progress", "EggDishFlags.h"), flags_header(flag_base, rows))
    write_if_changed(os.path.join(out, "game", "dishes", "EggDishTable.cpp"), table_source(rows))
    write_if_changed(os.path.join(out, "dish_manifest.txt"), manifest_lines(rows))
    write_if_changed(os.path.join(out, "dishes.tsv"), sheet_list(rows))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Plays every screen of the game headless on every device shape in both languages and lays the
screenshots out on one contact sheet: a row per screen (and state), a column per shape and language.

    python3 tools/contactsheet/screens.py --tamago build/tamago --out build/screens [--jobs 4]

Each screen is reached as a player would: taps land on the centre of the button that the scene dump
of the frame before shows, so the script follows the layout on every shape. Writes the single shots to
OUT/shots/ and the sheet to OUT/screens.png (an SVG rendered by rsvg-convert).
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

EXTRA_SHAPES = [("1920x1080", "landscape window"), ("960x600", "small landscape window"),
                ("1280x1400", "square-ish window")]
LANGS = ["ja", "zh-Hant"]
CELL_H = 300
LABEL_W = 190
HEADER_H = 60
GAP = 10

# A screen: the scene it starts in, the save it starts from, and steps: ("tap", path, frame),
# ("key", name, frame), ("phase", name) waits for the round's phase, ("shot", frames after the last step).
START_TAP = ("tap", "GameStartCanvas/Dim", 12)
CASES = [
    ("title", "game_title", [], [("shot", 260)]),
    ("title: options", "game_title", [], [("tap", "TitleCanvas/SafeArea/ButtonOptions", 260), ("shot", 60)]),
    ("title: quit dialog", "game_title", [], [("key", "escape", 260), ("shot", 60)]),
    ("round: start", "game_main", [], [("shot", 40)]),
    ("round: playing", "game_main", [], [START_TAP, ("shot", 90)]),
    ("round: pause", "game_main", [], [START_TAP, ("tap", "Canvas/Panel/ButtonStop", 100), ("shot", 30)]),
    ("round: continue offer", "game_main", [], [START_TAP, ("phase", "offer"), ("shot", 420)]),
    ("result", "Scene/game_result", ["--best", "90"], [("shot", 40)]),
    ("result: full picture", "Scene/game_result", [], [("tap", "Canvas/MiniArea/MiniButton", 40), ("shot", 20)]),
    ("collection", "game_collection", ["--unlock", "0,1,2,3,9,41"], [("shot", 40)]),
    ("collection: dish window", "game_collection", ["--unlock", "0,1,2,3,9,41"],
     [("tap", "Canvas/ScrollView/Viewport/Content/EggDishIcon", 40), ("shot", 50)]),
]


def device_shapes(tamago):
    out = subprocess.run([tamago, "--device", "list"], capture_output=True, text=True, check=True).stdout
    shapes = []
    for line in out.splitlines()[1:]:
        m = re.match(r"\s+(\S+)\s+(.*?)\s+(\d+)x(\d+)\s", line)
        if m:
            shapes.append((["--device", m.group(1)], m.group(1)))
    return shapes + [(["--size", s], s) for s, _ in EXTRA_SHAPES]


def run(tamago, args, frames, data, inputs, extra):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "input.txt")
        with open(script, "w") as f:
            f.write("".join(f"{line}\n" for line in inputs))
        cmd = [tamago, "--headless", "--seed", "3", "--frames", str(frames), "--data-dir", data, "--input", script,
               "--out", tmp] + args + extra
        subprocess.run(cmd, capture_output=True, check=True)
        return {name: open(os.path.join(tmp, name), "rb").read() for name in os.listdir(tmp)}


def centre_of(dump, path):
    for o in json.loads(dump)["objects"]:
        if o["path"] == path and o.get("activeInHierarchy") and "rect" in o:
            x, y, w, h = o["rect"]
            return round(x + w / 2), round(y + h / 2)
    raise RuntimeError(f"no active {path} in the scene dump")


def shoot(tamago, scene, save, steps, shape_args, lang, work):
    data = tempfile.mkdtemp(dir=work)
    if save:
        subprocess.run([tamago, "save", "set", "--data-dir", data] + save, capture_output=True, check=True)
    args = shape_args + ["--scene", scene, "--lang", lang, "--ads", "fill"]
    inputs, frame = [], 0
    for step in steps:
        kind = step[0]
        if kind == "tap":
            _, path, at = step
            frame += at
            dump = run(tamago, args, frame, data, inputs, ["--dump-at", str(frame)])[f"scene-{frame}.json"]
            x, y = centre_of(dump, path)
            inputs.append(f"at {frame + 1} tap {x} {y}")
            frame += 1
        elif kind == "key":
            _, name, at = step
            frame += at
            inputs.append(f"at {frame} key {name}")
        elif kind == "phase":
            # The program writes no trace into its data folder: the trace lies beside it.
            trace = data + ".trace.jsonl"
            run(tamago, args, frame + 1200, data, inputs, ["--trace", trace])
            with open(trace) as f:
                frame = next((json.loads(l)["frame"] for l in f if f'"phase":"{step[1]}"' in l), None)
            if frame is None:
                raise RuntimeError(f"the round never reached the phase {step[1]}")
        elif kind == "shot":
            frame += step[1]
            files = run(tamago, args, frame, data, inputs, ["--screenshot-at", str(frame)])
            return files[f"frame_{frame:06d}.png"]
    raise RuntimeError("a screen without a shot")


def png_size(png):
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")


def sheet(rows, columns, shots, out_svg):
    """`shots` maps (row, column) to a PNG path relative to the SVG's folder; rsvg-convert reads the
    files beside the SVG (pictures this large do not fit in an SVG's attribute)."""
    folder = os.path.dirname(out_svg)
    sizes = {k: png_size(open(os.path.join(folder, v), "rb").read(32)) for k, v in shots.items()}
    widths = []
    for c, _ in enumerate(columns):
        w = max((sizes[(r, c)][0] * CELL_H / sizes[(r, c)][1] for r in range(len(rows)) if (r, c) in sizes),
                default=CELL_H)
        widths.append(int(w))
    W = LABEL_W + sum(widths) + GAP * (len(columns) + 1)
    H = HEADER_H + len(rows) * (CELL_H + GAP) + GAP
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             f'width="{W}" height="{H}"><rect width="{W}" height="{H}" fill="#3b2a1e"/>']
    x = LABEL_W + GAP
    for c, name in enumerate(columns):
        for line, text in enumerate(name.split(" ", 1)):
            parts.append(f'<text x="{x + widths[c] / 2}" y="{HEADER_H - 34 + 22 * line}" text-anchor="middle" '
                         f'font-family="Noto Sans CJK JP" font-size="18" fill="#fff6e0">{escape(text)}</text>')
        x += widths[c] + GAP
    for r, name in enumerate(rows):
        y = HEADER_H + r * (CELL_H + GAP)
        parts.append(f'<text x="12" y="{y + CELL_H / 2}" font-family="Noto Sans CJK JP" font-size="18" '
                     f'fill="#fff6e0">{escape(name)}</text>')
        x = LABEL_W + GAP
        for c in range(len(columns)):
            if (r, c) in shots:
                pw, ph = sizes[(r, c)]
                w = pw * CELL_H / ph
                parts.append(f'<image x="{x + (widths[c] - w) / 2}" y="{y}" width="{w}" height="{CELL_H}" '
                             f'xlink:href="{escape(shots[(r, c)])}"/>')
            x += widths[c] + GAP
    parts.append("</svg>")
    with open(out_svg, "w") as f:
        f.write("\n".join(parts))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tamago", default="build/tamago")
    ap.add_argument("--out", default="build/screens")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", help="screens whose name contains this")
    ap.add_argument("--shapes", help="comma-separated shapes (device names or WxH) instead of all")
    ap.add_argument("--langs", help="comma-separated languages instead of " + ",".join(LANGS))
    ap.add_argument("--reuse", action="store_true", help="keep the shots already in OUT/shots")
    a = ap.parse_args()
    os.makedirs(os.path.join(a.out, "shots"), exist_ok=True)
    work = tempfile.mkdtemp(prefix="screens-")
    shapes = device_shapes(a.tamago)
    if a.shapes:
        known = {s[1]: s for s in shapes}
        shapes = []
        for name in a.shapes.split(","):
            if name in known:
                shapes.append(known[name])
            elif re.fullmatch(r"\d+x\d+", name):
                shapes.append((["--size", name], name))
            else:
                ap.error(f"--shapes: {name} is neither a device shape nor WxH")
    langs = a.langs.split(",") if a.langs else LANGS
    columns = [(s, l) for s in shapes for l in langs]
    cases = [c for c in CASES if not a.only or a.only in c[0]]
    shots, failed = {}, []

    def name_of(r, c):
        return "shots/" + re.sub(r"[^a-z0-9]+", "_", f"{cases[r][0]} {columns[c][0][1]} {columns[c][1]}".lower()) + ".png"

    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = {}
        for r, (name, scene, save, steps) in enumerate(cases):
            for c, (shape, lang) in enumerate(columns):
                if a.reuse and os.path.isfile(os.path.join(a.out, name_of(r, c))):
                    shots[(r, c)] = name_of(r, c)
                    continue
                jobs[pool.submit(shoot, a.tamago, scene, save, steps, shape[0], lang, work)] = (r, c)
        for job in concurrent.futures.as_completed(jobs):
            r, c = jobs[job]
            try:
                png = job.result()
            except Exception as e:  # a screen that cannot be reached is reported and left blank
                failed.append(f"{cases[r][0]} on {columns[c][0][1]} {columns[c][1]}: {e}")
                continue
            with open(os.path.join(a.out, name_of(r, c)), "wb") as f:
                f.write(png)
            shots[(r, c)] = name_of(r, c)
    svg = os.path.join(a.out, "screens.svg")
    sheet([c[0] for c in cases], [f"{s[1]} {l}" for s, l in columns], shots, svg)
    subprocess.run(["rsvg-convert", "-o", os.path.join(a.out, "screens.png"), svg], check=True)
    for f in failed:
        print("not reached:", f, file=sys.stderr)
    print(os.path.join(a.out, "screens.png"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""The component kinds and their fields as the registry states them (scene_schema writes the schema into
the build, app/SceneSchema.h), for the scene generators:

    component("SpriteRenderer", sprite={"sprite": "a.png"}, sortingOrder=3)

answers the component's JSON, its kind first and its fields in the order given, and when the generator
runs with `--schema <schema.json>` refuses an unknown kind, a field its kind does not have, a value of
the wrong form or an operation call (`{"target", "kind", "call", "arg"}`) its kind cannot answer or whose
argument is not the operation's (tools/scenes/check_content.py states the forms), naming the generator's
file and line.
Without the schema (the header of paths, written at configure time) the components are built unchecked."""
import json
import os
import sys

from check_content import Checker

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
_checker = None
_loaded = False


def _schema():
    global _checker, _loaded
    if not _loaded:
        _loaded = True
        if "--schema" in sys.argv:
            with open(sys.argv[sys.argv.index("--schema") + 1], encoding="utf-8") as f:
                _checker = Checker(json.load(f))
    return _checker


def _where():
    """The generator's lines that built the component, innermost first: "tools/scenes/x.py:12 (from 40)"."""
    lines = []
    frame = sys._getframe(2)
    here = os.path.abspath(__file__)
    while frame is not None:
        name = os.path.abspath(frame.f_code.co_filename)
        if name != here:
            inside = os.path.commonpath([name, ROOT]) == ROOT
            lines.append((os.path.relpath(name, ROOT) if inside else name, frame.f_lineno))
        frame = frame.f_back
    if not lines:
        return "<generator>"
    first, rest = lines[0], lines[1:]
    return f"{first[0]}:{first[1]}" + ("" if not rest else " (from line " + ", ".join(str(n) for _, n in rest) + ")")


def component(kind, **fields):
    c = {"kind": kind, **fields}
    checker = _schema()
    if checker is not None:
        checker.faults = []
        checker.component(_where(), "", c)
        if checker.faults:
            for fault in checker.faults:
                print(fault, file=sys.stderr)
            sys.exit(1)
    return c

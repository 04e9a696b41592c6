#!/usr/bin/env python3
"""Checks every scene, prefab and animation file of the built resources against the schema the
registry writes (scene_schema, app/SceneSchema.h): an unknown kind, a field its kind does not have, a
value of the wrong form, an operation call of a kind that lacks the operation (or with the wrong
argument), an animation track of an unknown kind or field and an animation event no kind
answers are refused, each with its file and JSON path. The build runs it after the resources are
copied:  check_content.py <schema.json> <resources dir>"""
import glob
import json
import os
import sys


def describe(v):
    return json.dumps(v, ensure_ascii=False)[:60]


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def numbers(v, lo, hi):
    return isinstance(v, list) and lo <= len(v) <= hi and all(is_number(x) for x in v)


class Checker:
    def __init__(self, schema):
        self.kinds = schema["kinds"]
        self.ops = {op for k in self.kinds.values() for op in k["ops"]}
        self.faults = []

    def fault(self, file, path, message):
        self.faults.append(f"{file}: {path or '/'}: {message}")

    def form(self, file, path, form, v):
        """Whether `v` has the JSON form the field's codec reads, a registered record's fields included."""
        if isinstance(form, dict) and "record" in form:
            if not isinstance(v, dict):
                return self.fault(file, path, f"expected a record, found {describe(v)}")
            for key, item in v.items():
                if key not in form["record"]:
                    self.fault(file, f"{path}/{key}", f'the record has no field "{key}"')
                else:
                    self.form(file, f"{path}/{key}", form["record"][key], item)
            return
        if isinstance(form, dict):
            if not isinstance(v, list):
                return self.fault(file, path, f"expected a list, found {describe(v)}")
            for i, item in enumerate(v):
                self.form(file, f"{path}/{i}", form["list"], item)
            return
        ok = {
            "bool": lambda: isinstance(v, bool),
            "int": lambda: isinstance(v, int) and not isinstance(v, bool),
            "number": lambda: is_number(v),
            "string": lambda: isinstance(v, str),
            "vec2": lambda: numbers(v, 2, 2),
            "vec3": lambda: numbers(v, 2, 3),
            "rect": lambda: numbers(v, 4, 4),
            "color": lambda: isinstance(v, str) or numbers(v, 3, 4),
            "object": lambda: v is None or (isinstance(v, dict) and isinstance(v.get("object"), str)),
            "component": lambda: v is None or (isinstance(v, dict) and isinstance(v.get("component"), str)
                                               and v.get("kind") in self.kinds),
            "record": lambda: isinstance(v, dict),
        }
        if form == "call":
            return self.call(file, path, v)
        if form.startswith("asset:"):
            key = form.split(":", 1)[1]
            good = v is None or (isinstance(v, dict) and isinstance(v.get(key), str))
            if not good:
                self.fault(file, path, f'expected {{"{key}": "<path>"}} or null, found {describe(v)}')
            return
        if form in ok and not ok[form]():
            self.fault(file, path, f"expected {form}, found {describe(v)}")

    def call(self, file, path, v):
        """An operation call as the scene loader reads one: the kind's operation, with its argument."""
        if not isinstance(v, dict):
            return self.fault(file, path, f"expected an operation call, found {describe(v)}")
        for key in v:
            if key not in ("target", "kind", "call", "arg"):
                self.fault(file, f"{path}/{key}", "unknown key of an operation call")
        for key in ("target", "kind", "call"):
            if not isinstance(v.get(key), str):
                return self.fault(file, f"{path}/{key}", "expected a string")
        kind = self.kinds.get(v["kind"])
        if kind is None:
            return self.fault(file, f"{path}/kind", f'unknown kind "{v["kind"]}"')
        op = v["call"]
        if op not in kind["ops"]:
            return self.fault(file, f"{path}/call", f'{v["kind"]} has no operation "{op}"')
        arg = kind.get("args", {}).get(op)
        if arg is None and "arg" in v:
            self.fault(file, f"{path}/arg", f"{op} takes no argument")
        elif arg is not None and "arg" not in v:
            self.fault(file, f"{path}/arg", f"{op} takes an argument ({arg})")
        elif arg is not None:
            self.form(file, f"{path}/arg", arg, v["arg"])

    def component(self, file, path, c):
        if not isinstance(c, dict) or not isinstance(c.get("kind"), str):
            return self.fault(file, path, "expected a component with its kind")
        kind = self.kinds.get(c["kind"])
        if kind is None:
            return self.fault(file, path + "/kind", f'unknown kind "{c["kind"]}"')
        for key, v in c.items():
            if key == "kind":
                continue
            if key == "enabled":
                self.form(file, f"{path}/{key}", "bool", v)
            elif key not in kind["fields"]:
                self.fault(file, f"{path}/{key}", f'{c["kind"]} has no field "{key}"')
            else:
                self.form(file, f"{path}/{key}", kind["fields"][key], v)

    def object(self, file, path, o):
        if not isinstance(o, dict):
            return self.fault(file, path, "expected an object description")
        for i, c in enumerate(o.get("components", [])):
            self.component(file, f"{path}/components/{i}", c)
        for i, child in enumerate(o.get("children", [])):
            self.object(file, f"{path}/children/{i}", child)

    def animation(self, file, doc):
        clips = doc.get("clips") if isinstance(doc.get("clips"), dict) else {}
        if "tracks" in doc:  # a clip file of its own
            clips = {None: doc}
        for name, clip in clips.items():
            base = "" if name is None else f"/clips/{name}"
            for i, track in enumerate(clip.get("tracks", [])):
                if "component" not in track:
                    continue
                where = f"{base}/tracks/{i}"
                kind = self.kinds.get(track["component"])
                if kind is None:
                    self.fault(file, where + "/component", f'unknown kind "{track["component"]}"')
                elif "field" not in track:
                    continue  # a property of the component ("enabled")
                elif track["field"] not in kind["fields"]:
                    self.fault(file, where + "/field", f'{track["component"]} has no field "{track.get("field")}"')
                elif kind["fields"][track["field"]] not in ("bool", "int", "number"):
                    self.fault(file, where + "/field", f'{track["component"]}.{track["field"]} is not a number')
            for i, event in enumerate(clip.get("events", [])):
                if event.get("call") not in self.ops:
                    self.fault(file, f"{base}/events/{i}/call", f'no kind has the operation "{event.get("call")}"')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        checker = Checker(json.load(f))
    root = sys.argv[2]
    files = 0
    for folder, each in (("scenes", "scene"), ("prefabs", "prefab"), ("anim", "anim")):
        for path in sorted(glob.glob(os.path.join(root, folder, "**", "*.json"), recursive=True)):
            rel = os.path.relpath(path, root)
            files += 1
            try:
                with open(path, encoding="utf-8") as f:
                    doc = json.load(f)
            except ValueError as e:
                checker.fault(rel, "", f"malformed JSON: {e}")
                continue
            if each == "scene":
                for i, o in enumerate(doc.get("objects", [])):
                    checker.object(rel, f"/objects/{i}", o)
            elif each == "prefab":
                checker.object(rel, "", doc)
            else:
                checker.animation(rel, doc)
    if checker.faults:
        print(f"check_content: {len(checker.faults)} fault(s) in the content files:", file=sys.stderr)
        for line in checker.faults:
            print("  " + line, file=sys.stderr)
        sys.exit(1)
    print(f"check_content: {files} scene, prefab and animation files match the schema")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The registry's schema refuses what a scene generator or a content file gets wrong (a kind, a field, a
form, an operation call its kind cannot answer), and says where:
a generator's component through tools/scenes/schema.py (file and line), a content file's through
tools/scenes/check_content.py (file and JSON path), a record inside a list of records included.
    scene_schema_test.py <scene-schema.json>"""
import json
import os
import subprocess
import sys
import tempfile

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "scenes")
SCHEMA = os.path.abspath(sys.argv[1])

# The component a generator builds on its third line, and what the build says of it (None: accepted).
GENERATOR_CASES = [
    ('component("SpriteRenderer", sortingOrder=3)', None),
    ('component("TamagoBigScript", tamagoSpriteManager=[{"tamagoFunSprite": [{"sprite": "a.png"}]}])', None),
    ('component("SpriteRendrer")', 'unknown kind "SpriteRendrer"'),
    ('component("SpriteRenderer", sortingOrdr=3)', 'SpriteRenderer has no field "sortingOrdr"'),
    ('component("SpriteRenderer", sortingOrder="3")', "expected int"),
    ('component("TamagoBigScript", tamagoSpriteManager=[{"tamagoFunSprit": []}])',
     '/tamagoSpriteManager/0/tamagoFunSprit: the record has no field "tamagoFunSprit"'),
    ('component("TamagoBigScript", tamagoSpriteManager=[{"tamagoFunSprite": 1}])',
     "/tamagoSpriteManager/0/tamagoFunSprite: expected a list"),
    # Operation calls, against the kind's operations and the form of their argument.
    ('component("Button", onClick=[call("Animator", "SetTrigger", "go"), call("ButtonStop", "OnClick")])', None),
    ('component("Button", onClick=[call("Animator", "SetTriger", "go")])',
     '/onClick/0/call: Animator has no operation "SetTriger"'),
    ('component("Button", onClick=[call("GameMainController", "SetTrigger", "go")])',
     'GameMainController has no operation "SetTrigger"'),
    ('component("Button", onClick=[call("Animatr", "SetTrigger", "go")])', '/onClick/0/kind: unknown kind "Animatr"'),
    ('component("Button", onClick=[call("Animator", "SetTrigger")])', "SetTrigger takes an argument (string)"),
    ('component("Button", onClick=[call("Animator", "SetTrigger", 3)])', "/onClick/0/arg: expected string"),
    ('component("Button", onClick=[call("ButtonStop", "OnClick", 1)])', "OnClick takes no argument"),
    ('component("Button", onClick=[{"target": "A", "kind": "ButtonStop", "cal": "OnClick"}])',
     "/onClick/0/cal: unknown key of an operation call"),
]
# The operation calls above, as the generators write them (on the generator's second line).
CALL = 'call = lambda kind, op, *arg: {"target": "A", "kind": kind, "call": op, **({"arg": arg[0]} if arg else {})}'

failures = []
with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ, PYTHONPATH=TOOLS)
    gen = os.path.join(tmp, "gen.py")
    for code, expected in GENERATOR_CASES:
        with open(gen, "w", encoding="utf-8") as f:
            f.write(f"import scene_contract\nfrom schema import component; {CALL}\nc = {code}\n"
                    'scene_contract.write("t", {"objects": [{"name": "A", "components": [c]}]}, False)\n')
        run = subprocess.run([sys.executable, gen, "--schema", SCHEMA, "--scene", os.path.join(tmp, "t.json")],
                             env=env, capture_output=True, text=True)
        if expected is None and run.returncode != 0:
            failures.append(f"{code}: refused: {run.stderr.strip()}")
        elif expected is not None and (run.returncode == 0 or f"{gen}:3" not in run.stderr
                                       or expected not in run.stderr):
            failures.append(f"{code}: expected a refusal at {gen}:3 saying {expected!r}, got "
                            f"rc {run.returncode}: {run.stderr.strip()!r}")

    # A prefab's list of records with a field its record type lacks.
    os.makedirs(os.path.join(tmp, "res", "prefabs"))
    with open(os.path.join(tmp, "res", "prefabs", "egg.json"), "w", encoding="utf-8") as f:
        json.dump({"name": "Egg", "components": [
            {"kind": "TamagoBigScript", "tamagoSpriteManager": [{"tamagoFunSprite": []}, {"funSprite": []}]}]}, f)
    run = subprocess.run([sys.executable, os.path.join(TOOLS, "check_content.py"), SCHEMA, os.path.join(tmp, "res")],
                         capture_output=True, text=True)
    want = 'prefabs/egg.json: /components/0/tamagoSpriteManager/1/funSprite: the record has no field "funSprite"'
    if run.returncode == 0 or want not in run.stderr:
        failures.append(f"check_content: expected {want!r}, got rc {run.returncode}: {run.stderr.strip()!r}")

for line in failures:
    print("FAIL " + line, file=sys.stderr)
sys.exit(1 if failures else 0)

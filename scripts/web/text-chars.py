#!/usr/bin/python3
"""Prints every character the site can show, once: the printable ASCII range and every other character
of the game's texts (resources, story scripts in code page 932, and the program's own messages)."""
import pathlib, sys

TEXT = {".json", ".evs", ".txt", ".xml", ".cpp", ".h", ".tsv"}  # .tsv: the dish table
chars = {chr(c) for c in range(0x20, 0x7F)}
for root in sys.argv[1:]:
    for path in pathlib.Path(root).rglob("*"):
        if not path.is_file():
            continue
        data = path.read_bytes()
        if path.suffix in TEXT:
            text = data.decode("utf-8", errors="ignore")
        elif path.suffix == ".ev":
            text = data.decode("cp932", errors="ignore")  # compiled scripts keep their texts in CP932
        else:
            continue
        chars.update(c for c in text if ord(c) >= 0x80 and c.isprintable())
sys.stdout.write("".join(sorted(chars)))

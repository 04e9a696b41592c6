#!/usr/bin/env python3
"""Copies an event script, writing every character that code page 932 cannot hold as "&#xHHHH;".

Event files store their texts in Shift-JIS, which lacks many Traditional Chinese characters; the story
scene decodes these references when it shows a text, so the scripts stay readable as written.
    sjis_escape.py INPUT.evs OUTPUT.evs
"""
import os
import sys


def escape(text):
    out = []
    for ch in text:
        try:
            ch.encode("cp932")
            out.append(ch)
        except UnicodeEncodeError:
            out.append("&#x%X;" % ord(ch))
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: sjis_escape.py INPUT.evs OUTPUT.evs")
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(escape(text))
    os.replace(tmp, sys.argv[2])


if __name__ == "__main__":
    main()

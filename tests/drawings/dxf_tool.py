#!/usr/bin/python3
"""Reads a drawing the program wrote, with ezdxf as an independent reader.

  dxf_tool.py audit FILE        prints {"errors": n, "entities": {"TYPE@LAYER": count},
                                "texts": {"LAYER": [text, ...]}} as JSON; exit status 1
                                when the audit finds errors
"""
import json
import sys
from collections import Counter

import ezdxf


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    space = doc.modelspace()
    entities = Counter(f"{e.dxftype()}@{e.dxf.layer}" for e in space)
    texts = {}
    for text in space.query("TEXT"):
        texts.setdefault(text.dxf.layer, []).append(text.dxf.text)
    print(json.dumps({"errors": len(auditor.errors), "entities": dict(sorted(entities.items())),
                      "texts": texts}))
    return 1 if auditor.errors else 0


if __name__ == "__main__":
    # Each command with the numbers of arguments it takes.
    commands = {"audit": (audit, (1,))}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    command, counts = commands[sys.argv[1]]
    if len(sys.argv) - 2 not in counts:
        sys.exit(__doc__)
    sys.exit(command(*sys.argv[2:]))

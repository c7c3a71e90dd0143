#!/usr/bin/python3
"""Reads a drawing the program wrote, with ezdxf as an independent reader.

  dxf_tool.py audit FILE        prints {"errors": n, "entities": {"TYPE@LAYER": count},
                                "texts": {"LAYER": [text, ...]}} as JSON; exit status 1
                                when the audit finds errors
  dxf_tool.py render FILE PNG   renders model space to a PNG on a dark ground, as CAD shows it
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


def render(path, png):
    import matplotlib

    matplotlib.use("Agg")
    from ezdxf.addons.drawing import matplotlib as drawing

    drawing.qsave(ezdxf.readfile(path).modelspace(), png, bg="#1E1E1E", dpi=150)
    return 0


if __name__ == "__main__":
    commands = {"audit": (audit, 1), "render": (render, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != commands[sys.argv[1]][1] + 2:
        sys.exit(__doc__)
    command, _ = commands[sys.argv[1]]
    sys.exit(command(*sys.argv[2:]))

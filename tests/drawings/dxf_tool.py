#!/usr/bin/python3
"""Reads a drawing the program wrote, with ezdxf as an independent reader.

  dxf_tool.py audit FILE        prints {"errors": n, "entities": {"TYPE@LAYER": count},
                                "texts": {"LAYER": [text, ...]}} as JSON; exit status 1
                                when the audit finds errors
  dxf_tool.py render FILE PNG [XMIN YMIN XMAX YMAX]
                                renders model space to a PNG on a dark ground, as CAD shows it;
                                with a window, only the entities that lie inside it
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


def inside(window):
    from ezdxf import bbox

    xmin, ymin, xmax, ymax = map(float, window)

    def test(entity):
        box = bbox.extents([entity])
        return (box.has_data and xmin <= box.extmin.x and box.extmax.x <= xmax
                and ymin <= box.extmin.y and box.extmax.y <= ymax)

    return test


def render(path, png, *window):
    import matplotlib

    matplotlib.use("Agg")
    from ezdxf.addons.drawing import matplotlib as drawing

    drawing.qsave(ezdxf.readfile(path).modelspace(), png, bg="#1E1E1E", dpi=150,
                  filter_func=inside(window) if window else None)
    return 0


if __name__ == "__main__":
    # Each command with the numbers of arguments it takes.
    commands = {"audit": (audit, (1,)), "render": (render, (2, 6))}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    command, counts = commands[sys.argv[1]]
    if len(sys.argv) - 2 not in counts:
        sys.exit(__doc__)
    sys.exit(command(*sys.argv[2:]))

"""Reads DXF files with ezdxf, a reader independent of the program, and reports what it finds
in them, one fact a line.

file <name>                       before the facts of each file
audit <errors> <fixes>            and one line per message after it
header <variable> <value> <style's>
                                  the header's dimension variables ($DIM...), by name, each
                                  with the current dimension style's own setting, or - where
                                  the style leaves it out
handles <unique|repeated> <below-seed|at-or-above-seed>
count <type> <layer> <n>          entities of model space
text <layer> <style> <height> <rotation> <halign> <valign> <text>
lwpolyline <layer> <closed> <x,y,start width,end width,bulge;...>
dimension <layer> <style> <block>: <type>=<n> ... text=<measurement>
dimtext <block> <home|moved> <along> <across>
                                  where the figure stands: its midpoint's distance along the
                                  dimension line from its middle, and away from the line
"""
import collections
import os
import sys

import ezdxf


def audit(doc):
    auditor = doc.audit()
    print("audit", len(auditor.errors), len(auditor.fixes))
    for entry in auditor.errors + auditor.fixes:
        print("  ", entry.message)


def handles(path, doc):
    seen = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    body = lines.index("ENDSEC") + 1  # after the header, whose $HANDSEED is no handle
    for code, value in zip(lines[body::2], lines[body + 1::2]):
        if code.strip() in ("5", "105"):
            seen.append(int(value, 16))
    seed = int(doc.header["$HANDSEED"], 16)
    print("handles", "unique" if len(seen) == len(set(seen)) else "repeated",
          "below-seed" if max(seen) < seed else "at-or-above-seed")


def dimension_variables(doc):
    current = doc.dimstyles.get(doc.header.get("$DIMSTYLE", "Standard"))
    for name in sorted(n for n in doc.header.varnames() if n.startswith("$DIM")):
        attribute = name[1:].lower()
        held = current and current.dxf.is_supported(attribute)
        own = current.dxf.get(attribute) if held else None
        print("header", name, doc.header[name], "-" if own is None else own)


def counts(msp):
    found = collections.Counter((e.dxftype(), e.dxf.layer) for e in msp)
    for (kind, layer), n in sorted(found.items()):
        print("count", kind, layer, n)


def texts(msp):
    for t in msp.query("TEXT"):
        d = t.dxf
        print("text", d.layer, d.style, repr(d.height), repr(d.rotation), d.halign, d.valign,
              d.text)


def polylines(msp):
    for p in msp.query("LWPOLYLINE"):
        points = ";".join(",".join(repr(v) for v in point) for point in p.get_points())
        print("lwpolyline", p.dxf.layer, int(p.closed), points)


def dimensions(doc, msp):
    for dim in msp.query("DIMENSION"):
        block = doc.blocks.get(dim.dxf.geometry)
        parts = collections.Counter(e.dxftype() for e in block)
        measured = [e.dxf.text for e in block if e.dxftype() in ("TEXT", "MTEXT")]
        print("dimension", dim.dxf.layer, dim.dxf.dimstyle, dim.dxf.geometry + ":",
              " ".join(f"{k}={v}" for k, v in sorted(parts.items())), "text=" + ",".join(measured))


def dimension_texts(msp):
    for dim in msp.query("DIMENSION"):
        d = dim.dxf
        first, second, on_line = d.defpoint2, d.defpoint3, d.defpoint
        u = (second - first).normalize()
        middle = on_line - u * (second - first).magnitude / 2
        offset = d.text_midpoint - middle
        along = offset.dot(u)
        across = abs(offset.x * u.y - offset.y * u.x)
        print("dimtext", d.geometry, "moved" if d.dimtype & 128 else "home",
              f"{round(along, 9) + 0.0:.6f}", f"{across:.6f}")


def report(path):
    print("file", os.path.basename(path))
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    audit(doc)
    handles(path, doc)
    dimension_variables(doc)
    counts(msp)
    texts(msp)
    polylines(msp)
    dimensions(doc, msp)
    dimension_texts(msp)


if __name__ == "__main__":
    for path in sys.argv[1:]:
        report(path)

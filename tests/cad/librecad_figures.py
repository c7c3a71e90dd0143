"""Draws a DXF file through LibreCAD (dxf2pdf, then pdftoppm) and reports where LibreCAD drew
each dimension's figure, measured from where ezdxf places it, one fact a line:

figure <text> <along> <across> <length> <height>
    the dark ink round ezdxf's middle of the figure: how far the middle of the ink lies from
    it along the dimension line and across it, and how far the ink reaches along and across,
    in drawing units
figure <text> none                when there is no ink there

LibreCAD centres the drawing on its page by extents of its own, so the picture is placed
first by the long straight lines of the drawing: the offset that puts the most of them on
ink. "placed <lines> <share>" tells how many lines placed it and the share of their pixels
that lie on ink.
"""
import os
import re
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.math import Vec2

SCALE = 0.1  # of the page
DPI = 25.4  # 100 pixels to a drawing unit at this scale (drawings in metres)
PAPER_MM = {4: 1, 5: 10, 6: 1000}  # millimetres of the page to a drawing unit, by $INSUNITS
LONG_LINE = 4.0  # drawing units
NEAR = 3.0  # how far from the figures the lines that place the picture may reach
MARGIN = 0.5  # how far the placing looks, and the room round the region drawn
ACROSS = 0.12  # how far from the figure's middle across the line its ink is looked for
ALONG = 0.6


class Picture:
    """A part of the page, from its pixel (left, top) on."""

    def __init__(self, path, left, top):
        with open(path, "rb") as f:
            data = f.read()
        magic, width, height, _, pixels = data.split(maxsplit=4)
        assert magic == b"P6"
        self.width, self.height = int(width), int(height)
        self.pixels = pixels[len(pixels) - self.width * self.height * 3:]
        self.left, self.top = left, top

    def colour(self, x, y):
        x, y = x - self.left, y - self.top
        if not (0 <= x < self.width and 0 <= y < self.height):
            return b"\xff\xff\xff"
        i = (y * self.width + x) * 3
        return self.pixels[i:i + 3]

    # Ink is anything but white; dark ink is black or nearly, as a figure is printed.
    def inked(self, x, y):
        return min(self.colour(x, y)) < 200

    def dark(self, x, y):
        return max(self.colour(x, y)) < 100


class Page:
    """Where a drawing point lands on the page, first as LibreCAD would put the header's
    extents in its middle, then moved by what the placing finds."""

    def __init__(self, doc, width_pt, height_pt):
        self.per_unit = SCALE * PAPER_MM[doc.header.get("$INSUNITS", 4)] / 25.4 * DPI
        low, high = Vec2(doc.header["$EXTMIN"]), Vec2(doc.header["$EXTMAX"])
        self.centre = (low + high) / 2
        self.page_centre = Vec2(width_pt, height_pt) / 72 * DPI / 2
        self.shift = Vec2(0, 0)

    def pixel(self, p):
        d = (Vec2(p) - self.centre) * self.per_unit
        return Vec2(self.page_centre.x + d.x, self.page_centre.y - d.y) + self.shift


def without_paper_limits(path, folder):
    """A copy of the drawing in the folder without its paper limits, from which LibreCAD takes
    its page: without them it prints on its default page, an A4 sheet in the drawing's unit,
    which at SCALE holds the whole drawing."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    kept, i = [], 0
    while i < len(lines):
        if lines[i].strip() == "9" and i + 1 < len(lines) and lines[i + 1] in ("$PLIMMIN",
                                                                                "$PLIMMAX"):
            i += 6  # the name and the two coordinates, each with its group code
            continue
        kept += lines[i:i + 2]
        i += 2
    copy = os.path.join(folder, os.path.basename(path))
    with open(copy, "w", encoding="utf-8") as f:
        f.write("\n".join(kept))
    return copy


def render(path, folder):
    """The drawing as LibreCAD prints it, into a PDF of the folder, and the page's size."""
    pdf = os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".pdf")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run(["librecad", "dxf2pdf", "-c", "-s", str(SCALE), "-t", folder,
                    without_paper_limits(path, folder)], env=env, check=True, capture_output=True)
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    width, height = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info).groups())
    return pdf, width, height


def rasterise(pdf, folder, left, top, width, height):
    stem = os.path.join(folder, "crop")
    subprocess.run(["pdftoppm", "-r", str(DPI), "-x", str(left), "-y", str(top), "-W",
                    str(width), "-H", str(height), "-singlefile", pdf, stem], check=True)
    return Picture(stem + ".ppm", left, top)


def long_lines(msp, middles):
    """Straight lines of two points along x or y, at least LONG_LINE long, within NEAR of the
    box round the figures' middles."""
    low = Vec2(min(p.x for p in middles) - NEAR, min(p.y for p in middles) - NEAR)
    high = Vec2(max(p.x for p in middles) + NEAR, max(p.y for p in middles) + NEAR)
    for p in msp.query("LWPOLYLINE"):
        points = [Vec2(x, y) for x, y, *_ in p.get_points()]
        if len(points) != 2 or p.closed:
            continue
        a, b = points
        inside = all(low.x <= q.x <= high.x and low.y <= q.y <= high.y for q in points)
        if inside and (a - b).magnitude >= LONG_LINE and (a.x == b.x or a.y == b.y):
            yield a, b


def line_pixels(page, a, b):
    """Every other pixel of the line's middle four fifths, as the page puts them now."""
    pa, pb = page.pixel(a), page.pixel(b)
    steps = int((pb - pa).magnitude)
    for i in range(steps // 10, steps - steps // 10, 2):
        p = pa.lerp(pb, i / steps)
        yield round(p.x), round(p.y)


def place(page, picture, lines):
    """Moves the page by the offset, within MARGIN, that puts the most of the lines on ink;
    x by the lines along y and y by those along x."""
    reach = int(MARGIN * page.per_unit)
    vertical = [p for a, b in lines if a.x == b.x for p in line_pixels(page, a, b)]
    horizontal = [p for a, b in lines if a.y == b.y for p in line_pixels(page, a, b)]
    offsets = range(-reach, reach + 1)
    dx = max(offsets, key=lambda o: sum(picture.inked(x + o, y) for x, y in vertical))
    dy = max(offsets, key=lambda o: sum(picture.inked(x, y + o) for x, y in horizontal))
    page.shift += Vec2(dx, dy)
    pixels = [p for a, b in lines for p in line_pixels(page, a, b)]
    share = sum(picture.inked(x, y) for x, y in pixels) / max(1, len(pixels))
    print("placed", len(lines), f"{share:.3f}")


def figure_text(doc, dim):
    block = doc.blocks.get(dim.dxf.geometry)
    return ",".join(e.dxf.text for e in block if e.dxftype() == "TEXT")


def measure_figure(doc, page, picture, dim):
    d = dim.dxf
    u = (Vec2(d.defpoint3) - Vec2(d.defpoint2)).normalize()
    n = u.orthogonal()
    middle = Vec2(d.text_midpoint)
    scale = page.per_unit
    reach = int((ALONG + ACROSS) * scale)
    centre = page.pixel(middle)
    along, across = [], []
    for y in range(round(centre.y) - reach, round(centre.y) + reach + 1):
        for x in range(round(centre.x) - reach, round(centre.x) + reach + 1):
            if not picture.dark(x, y):
                continue
            offset = Vec2(x - centre.x, centre.y - y) / scale
            a, c = offset.dot(u), offset.dot(n)
            if abs(a) <= ALONG and abs(c) <= ACROSS:
                along.append(a)
                across.append(c)
    text = figure_text(doc, dim)
    if not along:
        print("figure", text, "none")
        return
    pixel = 1 / scale
    print("figure", text, f"{(min(along) + max(along)) / 2:.3f}",
          f"{(min(across) + max(across)) / 2:.3f}", f"{max(along) - min(along) + pixel:.3f}",
          f"{max(across) - min(across) + pixel:.3f}")


def report(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    dimensions = list(msp.query("DIMENSION"))
    lines = list(long_lines(msp, [Vec2(d.dxf.text_midpoint) for d in dimensions]))
    with tempfile.TemporaryDirectory() as folder:
        pdf, width, height = render(path, folder)
        page = Page(doc, width, height)
        points = [page.pixel(p) for a, b in lines for p in (a, b)]
        points += [page.pixel(d.dxf.text_midpoint) for d in dimensions]
        room = MARGIN * page.per_unit
        left = int(min(p.x for p in points) - room)
        top = int(min(p.y for p in points) - room)
        right = int(max(p.x for p in points) + room)
        bottom = int(max(p.y for p in points) + room)
        picture = rasterise(pdf, folder, left, top, right - left, bottom - top)
    place(page, picture, lines)
    for dim in dimensions:
        measure_figure(doc, page, picture, dim)


if __name__ == "__main__":
    report(sys.argv[1])

#!/usr/bin/python3
"""Times ezdxf on the 100,000 entities of bench_cad.cpp in the same run and prints the ratios.

Usage: /usr/bin/python3 bench/bench_cad.py [BUILD_DIR]   (as scripts/bench runs it)

Build the benchmark first, optimised:
  cmake -S . -B build-bench -G Ninja -DZENDAVO_BENCH=ON -DCMAKE_BUILD_TYPE=Release
  cmake --build build-bench --target bench_cad
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import ezdxf
from ezdxf.render import forms

ENTITIES = 100_000
LAYERS = {"711": 7, "715": 2, "719": 8, "803": 4}


def drawing():
    doc = ezdxf.new("R2010", setup=False)
    for name, colour in LAYERS.items():
        doc.layers.add(name, color=colour)
    doc.styles.add("413", font="DejaVuSansCondensed.ttf")
    doc.dimstyles.new("913", dxfattribs={"dimtxt": 0.2, "dimasz": 0.12, "dimexo": 0.1,
                                         "dimexe": 0.1, "dimgap": 0.05, "dimdec": 2,
                                         "dimtad": 1, "dimzin": 8, "dimtxsty": "413"})
    return doc


# The same mix as bench_cad.cpp: in each group of 20, ten polylines, five texts,
# two circles, two aligned dimensions and a box.
def add_entity(msp, i):
    x, y = (i % 1000) * 2.0, (i // 1000) * 2.0
    kind = i % 20
    if kind < 10:
        msp.add_lwpolyline([(x, y, 0.01, 0.02, 0), (x + 1, y, 0, 0, 0.4), (x + 1, y + 1.5),
                            (x, y + 1.5)], format="xyseb", close=True,
                           dxfattribs={"layer": "711"})
    elif kind < 15:
        msp.add_text(f"%%c12-{i}", dxfattribs={"insert": (x, y + 0.2), "height": 0.18,
                                               "layer": "715", "style": "413"})
    elif kind < 17:
        msp.add_circle((x + 0.5, y + 0.5), 0.25, dxfattribs={"layer": "719"})
    elif kind < 19:
        msp.add_aligned_dim(p1=(x, y), p2=(x + 1, y), distance=-0.3, dimstyle="913",
                            dxfattribs={"layer": "803"}).render()
    else:
        box = forms.cube().scale(0.4, 0.6, 2).translate(x + 0.5, y + 0.5, 1)
        box.render_polyface(msp)


def time_ezdxf(path):
    doc = drawing()
    msp = doc.modelspace()
    start = time.perf_counter()
    for i in range(ENTITIES):
        add_entity(msp, i)
    added = time.perf_counter()
    doc.saveas(path)
    saved = time.perf_counter()
    return added - start, saved - added


def time_ours(binary, folder):
    report = os.path.join(folder, "ours.json")
    subprocess.run([binary, "--benchmark_filter=Dxf", "--benchmark_out_format=json",
                    "--benchmark_out=" + report], check=True, capture_output=True)
    with open(report) as f:
        runs = json.load(f)["benchmarks"]
    # A repeated benchmark ("BM_WriteDxf/repeats:5") counts with its median.
    times = {}
    for run in runs:
        if run["run_type"] == "iteration" or run.get("aggregate_name") == "median":
            times[run["run_name"].split("/repeats:")[0]] = run["real_time"] / 1000
    return times["BM_WriteDxf"], times["BM_AddAndWriteDxf"]


def main():
    binary = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build-bench", "bench", "bench_cad")
    with tempfile.TemporaryDirectory() as folder:
        write, add_and_write = time_ours(binary, folder)
        ezdxf_add, ezdxf_save = time_ezdxf(os.path.join(folder, "ezdxf.dxf"))
    print(f"{ENTITIES} entities        ours        ezdxf    ezdxf/ours")
    print(f"write               {write:8.3f} s  {ezdxf_save:8.3f} s  {ezdxf_save / write:8.1f}")
    print(f"add and write       {add_and_write:8.3f} s  {ezdxf_add + ezdxf_save:8.3f} s  "
          f"{(ezdxf_add + ezdxf_save) / add_and_write:8.1f}")


if __name__ == "__main__":
    main()

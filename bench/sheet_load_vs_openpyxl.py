#!/usr/bin/python3
"""Times loading the 100,000 and 1,000,000-cell workbooks here and in openpyxl, in the same run.

bench/sheet_load_vs_openpyxl.py BUILD_DIR   (a build configured with -DZENDAVO_BENCH=ON)
Exits 1 when loading here is not at least 20 times as fast.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import openpyxl

LIMIT = 20


def our_seconds(build):
    """Median seconds per load here, by cell count; the bench makes the workbooks on first use."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [os.path.join(build, "bench", "bench_sheet_load"), "--benchmark_filter=BM_LoadWorkbook/",
             f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            check=False, stdout=subprocess.DEVNULL)  # a limit of its own missed: still timed
        runs = json.load(open(out.name))["benchmarks"]
    scale = {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1}
    return {int(run["name"].split("/")[1]): run["real_time"] / scale[run["time_unit"]]
            for run in runs if run.get("aggregate_name") == "median"}


def main(build):
    folder = os.environ.get("ZENDAVO_BENCH_DIR", os.path.join(build, "bench"))
    ours = our_seconds(build)
    within = True
    for cells, seconds in sorted(ours.items()):
        workbook = os.path.join(folder, f"sheet-load-{cells}.xlsx")
        timings = []
        for _ in range(3 if cells <= 100000 else 1):
            start = time.perf_counter()
            openpyxl.load_workbook(workbook)
            timings.append(time.perf_counter() - start)
        theirs = min(timings)
        ratio = theirs / seconds
        within = within and ratio >= LIMIT
        print(f"{cells} cells ({os.path.getsize(workbook)} bytes): here {seconds * 1e3:.1f} ms, "
              f"openpyxl {theirs * 1e3:.1f} ms")
        verdict = "met" if ratio >= LIMIT else "NOT met"
        print(f"openpyxl / here, {cells} cells: {ratio:.1f} (at least {LIMIT}: {verdict})")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build"))

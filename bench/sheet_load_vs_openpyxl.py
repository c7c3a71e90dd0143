#!/usr/bin/python3
"""Times loading the 100,000 and 1,000,000-cell workbooks with openpyxl against loading them here.

bench/sheet_load_vs_openpyxl.py BUILD_DIR   (a build configured with -DZENDAVO_BENCH=ON)
Judged in interleaved pairs (see pairs.py), seven for the larger workbook, whose loading by
openpyxl takes seconds. Exits 1 when loading here is not at least 20 times as fast.
"""
import os
import subprocess
import sys

import openpyxl

import pairs

LIMIT = 20


def ours(build, workbook):
    """One load here, in a process of its own: its milliseconds on the clock and of the processor."""
    out = subprocess.run([os.path.join(build, "bench", "bench_sheet_load"), "--time", "load",
                          workbook], check=True, capture_output=True, text=True).stdout
    clock, processor = out.split()
    return float(clock), float(processor)


def main(build):
    folder = os.environ.get("ZENDAVO_BENCH_DIR", os.path.join(build, "bench"))
    within = True
    for cells in (100000, 1000000):
        workbook = os.path.join(folder, f"sheet-load-{cells}.xlsx")
        if not os.path.exists(workbook):  # made by the load benchmark on its first run
            subprocess.run([os.path.join(build, "bench", "bench_sheet_load")], check=False,
                           stdout=subprocess.DEVNULL)
        ratio = pairs.paired_ratio(
            lambda: pairs.timed(lambda: openpyxl.load_workbook(workbook)),
            lambda: ours(build, workbook),
            pairs.PAIRS if cells <= 100000 else 7)
        within = pairs.judged(f"openpyxl / here, {cells} cells ({os.path.getsize(workbook)} bytes)",
                              ratio, at_least=LIMIT) and within
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build"))

#!/usr/bin/python3
"""Times loading the benchmark workbook here and in openpyxl, in the same run.

bench/sheet_vs_openpyxl.py BUILD_DIR   (a build configured with -DZENDAVO_BENCH=ON)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import openpyxl


def main(build):
    workbook = os.path.join(tempfile.mkdtemp(), "sheet-bench.xlsx")
    env = dict(os.environ, ZENDAVO_BENCH_WORKBOOK=workbook)
    run = subprocess.run(
        [os.path.join(build, "bench", "bench_sheet"), "--benchmark_format=json",
         "--benchmark_filter=BM_LoadWorkbook"],
        env=env, check=True, capture_output=True, text=True)
    ours = json.loads(run.stdout)["benchmarks"][0]
    ours_seconds = ours["real_time"] / {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1}[ours["time_unit"]]

    timings = []
    for _ in range(3):
        start = time.perf_counter()
        openpyxl.load_workbook(workbook)
        timings.append(time.perf_counter() - start)
    theirs_seconds = min(timings)

    print(f"workbook: {workbook} ({os.path.getsize(workbook)} bytes)")
    print(f"load here:     {ours_seconds * 1e3:9.1f} ms")
    print(f"load openpyxl: {theirs_seconds * 1e3:9.1f} ms (best of 3)")
    print(f"ratio: {theirs_seconds / ours_seconds:.1f} times faster here")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build")

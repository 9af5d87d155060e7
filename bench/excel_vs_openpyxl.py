#!/usr/bin/python3
"""Side-by-side: the workbook engine against openpyxl on the same translation workbook.

Run with Debian's Python (it sees python3-openpyxl):
    /usr/bin/python3 bench/excel_vs_openpyxl.py [--tool build/bench/excel_bench_tool] [--rows 50000] [--runs 3]

Measures, for each side, the best wall time of several runs and the peak resident memory of the
process: reading every cell of the first sheet (openpyxl in read-only mode, values; the engine,
displayed texts), and opening, changing one column and saving (openpyxl in normal mode, as
read-only cannot save).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

OPENPYXL_READ = r"""
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = size = 0
for row in wb.worksheets[0].iter_rows(values_only=True):
    for value in row:
        cells += 1
        if value is not None:
            size += len(str(value))
print(cells, "cells,", size, "characters")
"""

OPENPYXL_CHANGE = r"""
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in range(2, ws.max_row + 1):
    ws.cell(row=row, column=3).value = "changed %d" % row
wb.save(sys.argv[2])
"""


def measure(command):
    """Wall seconds and peak resident memory (MiB) of one run of a command."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), process.stderr.read().decode()))
    return seconds, usage.ru_maxrss / 1024.0


def best_of(command, runs):
    results = [measure(command) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "bench", "excel_bench_tool"))
    parser.add_argument("--rows", type=int, default=50000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not os.path.exists(args.tool):
        sys.exit("build excel_bench_tool first (cmake --build build --target excel_bench_tool), or pass --tool")

    with tempfile.TemporaryDirectory(prefix="tq_excel_bench_") as folder:
        book = os.path.join(folder, "translation.xlsx")
        subprocess.run([args.tool, "generate", book, str(args.rows)], check=True)
        print("workbook: %d data rows x 19 columns, %.1f MB" % (args.rows, os.path.getsize(book) / 1e6))
        python = "/usr/bin/python3"
        rows = [
            ("read every cell", best_of([args.tool, "read", book], args.runs),
             best_of([python, "-c", OPENPYXL_READ, book], args.runs)),
            ("open, change a column, save", best_of([args.tool, "change", book, os.path.join(folder, "a.xlsx")], args.runs),
             best_of([python, "-c", OPENPYXL_CHANGE, book, os.path.join(folder, "b.xlsx")], args.runs)),
        ]
        print("%-30s %12s %12s %9s   %12s %12s" % ("", "engine s", "openpyxl s", "speed-up", "engine MiB", "openpyxl MiB"))
        for name, ours, theirs in rows:
            print("%-30s %12.3f %12.3f %8.1fx   %12.1f %12.1f" % (name, ours[0], theirs[0], theirs[0] / ours[0], ours[1], theirs[1]))


if __name__ == "__main__":
    main()

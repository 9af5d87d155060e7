#!/usr/bin/python3
"""Side-by-side: the workbook engine against openpyxl on the same translation workbook.

Run with Debian's Python (it sees python3-openpyxl):
    /usr/bin/python3 bench/excel_vs_openpyxl.py [--tool build/bench/excel_bench_tool] [--rows 50000] [--runs 5]
                                                [--baseline OTHER_BUILD/bench/excel_bench_tool]

Measures, for each side, the wall time of several runs (median and best) and the peak resident
memory of the process: reading every cell of the first sheet (openpyxl in read-only mode, values;
the engine, displayed texts), and opening, changing one column and saving (openpyxl in normal
mode, as read-only cannot save). The sides take turns run by run, so that a machine busy with
other work slows them alike; the medians are the figures to compare. --baseline adds the tool of
another build (before a change) as a third side.
"""
import argparse
import os
import statistics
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


def side_by_side(commands, runs):
    """Median and best seconds, and peak MiB, of each command, run in turns."""
    results = [[] for _ in commands]
    for _ in range(runs):
        for command, out in zip(commands, results):
            out.append(measure(command))
    return [(statistics.median(r[0] for r in out), min(r[0] for r in out), max(r[1] for r in out))
            for out in results]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(here, "..", "build", "bench", "excel_bench_tool"))
    parser.add_argument("--rows", type=int, default=50000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--baseline", help="excel_bench_tool of another build, measured alongside")
    args = parser.parse_args()
    if not os.path.exists(args.tool):
        sys.exit("build excel_bench_tool first (cmake --build build --target excel_bench_tool), or pass --tool")
    tools = [("engine", args.tool)] + ([("baseline", args.baseline)] if args.baseline else [])

    with tempfile.TemporaryDirectory(prefix="tq_excel_bench_") as folder:
        book = os.path.join(folder, "translation.xlsx")
        subprocess.run([args.tool, "generate", book, str(args.rows)], check=True)
        print("workbook: %d data rows x 19 columns, %.1f MB; %d runs each, in turns"
              % (args.rows, os.path.getsize(book) / 1e6, args.runs))
        python = "/usr/bin/python3"
        changed = os.path.join(folder, "changed.xlsx")
        tasks = [
            ("read every cell", [[tool, "read", book] for _, tool in tools] + [[python, "-c", OPENPYXL_READ, book]]),
            ("open, change a column, save",
             [[tool, "change", book, changed] for _, tool in tools] + [[python, "-c", OPENPYXL_CHANGE, book, changed]]),
        ]
        print("%-29s %-9s %17s %10s %9s" % ("", "", "seconds", "openpyxl", "peak MiB"))
        print("%-29s %-9s %17s %10s" % ("", "", "median (best)", "/ median"))
        for task, commands in tasks:
            results = side_by_side(commands, args.runs)
            theirs = results[-1]
            for (name, _), ours in zip(tools + [("openpyxl", None)], results):
                speed = "%9.1fx" % (theirs[0] / ours[0]) if name != "openpyxl" else ""
                print("%-29s %-9s %8.3f (%6.3f) %10s %9.1f" % (task, name, ours[0], ours[1], speed, ours[2]))
                task = ""


if __name__ == "__main__":
    main()

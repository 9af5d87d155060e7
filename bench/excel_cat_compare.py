#!/usr/bin/python3
"""Side-by-side: `tolvaquist excel-cat` against Python readers printing the same workbook.

Run with Debian's Python (it sees python3-openpyxl and python3-xlrd), after a release build:
    /usr/bin/python3 bench/excel_cat_compare.py [--build build-release] [--rows 50000] [--runs 5]
                                                [--baseline OTHER_BUILD/cli/tolvaquist]

Makes a translation workbook of ROWS x 19 cells with the engine's generator, has openpyxl write it
again in write-only mode (inline strings, as openpyxl writes them: the file is "written by
openpyxl"), converts that to .xls with the engine, then times in turns: excel-cat on the .xlsx
against openpyxl in read-only mode iterating every cell's value, and excel-cat on the .xls against
xlrd doing the same. Prints each side's median and best seconds and peak memory, and how many
times faster the engine's median is. --baseline adds the command line of another build (before a
change) as a third side.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from excel_vs_openpyxl import side_by_side  # noqa: E402

REWRITE_INLINE = r"""
import sys, openpyxl
source = openpyxl.load_workbook(sys.argv[1], read_only=True)
target = openpyxl.Workbook(write_only=True)
sheet = target.create_sheet(source.worksheets[0].title)
for row in source.worksheets[0].iter_rows(values_only=True):
    sheet.append(row)
target.save(sys.argv[2])
"""

OPENPYXL_READ = r"""
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for row in wb.worksheets[0].iter_rows(values_only=True):
    for value in row:
        cells += 1
print(cells, "cells")
"""

XLRD_READ = r"""
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], on_demand=True).sheet_by_index(0)
cells = 0
for r in range(sheet.nrows):
    for value in sheet.row_values(r):
        cells += 1
print(cells, "cells")
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "build-release"))
    parser.add_argument("--rows", type=int, default=50000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--baseline", help="the tolvaquist command line of another build, measured alongside")
    args = parser.parse_args()
    tool = os.path.join(args.build, "bench", "excel_bench_tool")
    cli = os.path.join(args.build, "cli", "tolvaquist")
    if not os.path.exists(tool) or not os.path.exists(cli):
        sys.exit("build excel_bench_tool and tolvaquist-cli in %s first, or pass --build" % args.build)
    clis = [("engine", cli)] + ([("baseline", args.baseline)] if args.baseline else [])
    python = "/usr/bin/python3"

    with tempfile.TemporaryDirectory(prefix="tq_excel_cat_") as folder:
        shared = os.path.join(folder, "shared.xlsx")
        book = os.path.join(folder, "translation.xlsx")
        xls = os.path.join(folder, "translation.xls")
        subprocess.run([tool, "generate", shared, str(args.rows)], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([python, "-c", REWRITE_INLINE, shared, book], check=True)
        subprocess.run([cli, "excel-convert", book, xls], check=True)
        print("workbook: %d data rows x 19 columns written by openpyxl, %.1f MB (.xls %.1f MB); "
              "%d runs each, in turns" % (args.rows, os.path.getsize(book) / 1e6, os.path.getsize(xls) / 1e6,
                                          args.runs))
        tasks = [
            (".xlsx, every cell", [[c, "excel-cat", book] for _, c in clis], ("openpyxl", OPENPYXL_READ, book)),
            (".xls, every cell", [[c, "excel-cat", xls] for _, c in clis], ("xlrd", XLRD_READ, xls)),
        ]
        print("%-18s %-9s %17s %9s %9s" % ("", "", "seconds", "speed-up", "peak MiB"))
        print("%-18s %-9s %17s %9s" % ("", "", "median (best)", "(median)"))
        for task, commands, (theirName, script, path) in tasks:
            results = side_by_side(commands + [[python, "-c", script, path]], args.runs)
            theirs = results[-1]
            for (name, _), ours in zip(clis + [(theirName, None)], results):
                speed = "%8.1fx" % (theirs[0] / ours[0]) if name != theirName else ""
                print("%-18s %-9s %8.3f (%6.3f) %9s %9.1f" % (task, name, ours[0], ours[1], speed, ours[2]))
                task = ""


if __name__ == "__main__":
    main()

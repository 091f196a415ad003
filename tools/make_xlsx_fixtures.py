#!/usr/bin/python3
"""Makes the workbooks of other programs that our reader is tested on: one
written by openpyxl and the same content saved again by LibreOffice (both
deflated, with shared strings and dates as numbers), each with the grid
openpyxl reads from it as <name>.expected.json. Run from the repository root:
    /usr/bin/python3 tools/make_xlsx_fixtures.py tests/data/xlsx"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils.datetime import to_excel


def make_openpyxl(path):
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "Tickets"
    rows = [
        ["title", "description", "column", "priority", "created_at", "Due Date", "estimate", "blocked", "tags", "notes"],
        ["Fix login", 'Users can\'t log in,\nsays "support"', "To Do", "High",
         datetime.datetime(2026, 1, 5, 9, 30), datetime.date(2026, 2, 1), 3, True, "auth,web", "=G2*2"],
        ["Ünïcode ✓ 東京", None, "Done", "Low", datetime.datetime(2025, 12, 31), None, 2.5, False, None, None],
        [],
        ["Third", "  padded  ", "Doing", "Medium", datetime.datetime(2026, 3, 29, 1, 15, 30),
         datetime.date(2026, 3, 1), 1e-7, False, None, "=1/0"],
    ]
    for row in rows:
        ws.append(row)
    ws["F2"].number_format = "yyyy-mm-dd"
    ws["F5"].number_format = "yyyy-mm-dd"
    ws["L7"] = 42  # a stray value beyond the header
    book.save(path)


def expected_grid(path):
    book = openpyxl.load_workbook(path, data_only=True)
    ws = book.worksheets[0]
    values = {}
    for row in ws.iter_rows():
        for cell in row:
            value = cell.value
            if value is None or cell.data_type == "e":
                continue
            if isinstance(value, bool):
                value = "TRUE" if value else "FALSE"
            elif isinstance(value, (datetime.datetime, datetime.date)):
                value = to_excel(value)
            elif isinstance(value, (int, float)):
                value = float(value)
            values[(cell.row - 1, cell.column - 1)] = value
    height = max(r for r, _ in values) + 1
    width = max(c for _, c in values) + 1
    return [[values.get((r, c)) for c in range(width)] for r in range(height)]


def main(folder):
    ours = os.path.join(folder, "openpyxl_tickets.xlsx")
    make_openpyxl(ours)
    with tempfile.TemporaryDirectory() as scratch:
        profile = "file://" + os.path.join(scratch, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "xlsx:Calc MS Excel 2007 XML", "--outdir", scratch, ours], check=True, capture_output=True)
        shutil.copy(os.path.join(scratch, "openpyxl_tickets.xlsx"), os.path.join(folder, "libreoffice_tickets.xlsx"))
    for name in ("openpyxl_tickets", "libreoffice_tickets"):
        grid = expected_grid(os.path.join(folder, name + ".xlsx"))
        with open(os.path.join(folder, name + ".expected.json"), "w", encoding="utf-8") as out:
            json.dump({"rows": grid}, out, ensure_ascii=False, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])

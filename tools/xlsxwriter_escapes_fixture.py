#!/usr/bin/python3
"""Writes tests/data/xlsx/xlsxwriter_escapes.xlsx: tickets whose texts hold
carriage returns, control characters and words that read as escapes, written
by XlsxWriter (Debian's python3-xlsxwriter), which keeps them in shared
strings as "_x000D_", "_x0001_" and "_x005F_x0041_". Run from the repository
root:
    /usr/bin/python3 tools/xlsxwriter_escapes_fixture.py tests/data/xlsx"""
import datetime
import os
import sys

import xlsxwriter

ROWS = [
    ["title", "description", "tags"],
    ["Two lines\r\nin CR LF", "first line\r\nsecond line\rafter a lone CR", "a, b"],
    ["_x0041_ stays as written", "snake_x0041_case, _x005F_ and _x00e9_", "_x0042_"],
    ["\x01\x02", "tab\there, unit separator \x1f", ""],
]


def main(folder):
    path = os.path.join(folder, "xlsxwriter_escapes.xlsx")
    book = xlsxwriter.Workbook(path)
    book.set_properties({"created": datetime.datetime(2026, 1, 1)})
    sheet = book.add_worksheet("Tickets")
    for row, values in enumerate(ROWS):
        for column, value in enumerate(values):
            if value:
                sheet.write_string(row, column, value)
    book.close()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/xlsx")

#!/usr/bin/python3
"""Writes down what Python's csv module reads from a ticket export.

tests/data/csv/ticket-export.csv is the export of the project built in
TicketCSVExport.PythonsReaderAgrees (the test checks that the export still
gives exactly that file). This script reads it with csv.reader and writes
ticket-export.python-records.txt: one "record N" line per record, then each
field percent-encoded as UTF-8 on its own line. The test compares that with
what our own reader finds, so both readers agree on every cell we write.

Run from the repository root: tools/ticket_export_fixture.py
"""
import csv
import os
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data", "csv")


def main():
    with open(os.path.join(DATA, "ticket-export.csv"), encoding="utf-8", newline="") as f:
        records = list(csv.reader(f, strict=True))
    lines = []
    for record in records:
        lines.append("record %d" % len(record))
        lines.extend(urllib.parse.quote(field.encode("utf-8"), safe="") for field in record)
    with open(os.path.join(DATA, "ticket-export.python-records.txt"), "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

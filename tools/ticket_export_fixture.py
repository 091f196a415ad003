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

from csv_fixtures import write_records

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data", "csv")


def main():
    with open(os.path.join(DATA, "ticket-export.csv"), encoding="utf-8", newline="") as f:
        records = list(csv.reader(f, strict=True))
    write_records(records, os.path.join(DATA, "ticket-export.python-records.txt"))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Regenerates the CSV fixtures under tests/data/csv with independent programs.

- spreadsheet-semicolon.csv: a sheet saved as CSV by LibreOffice Calc
  (semicolon, UTF-8), with multi-line and quoted cells. LibreOffice 7.4 has
  no option for a UTF-8 byte-order mark, so the file has none; the test reads
  it both as written and with the mark that other programs put in front.
  Needs `soffice` (libreoffice-calc-nogui); CI does not.
- encoded-comma.python-records.txt: what Python's csv module reads from
  encoded-comma.csv, the text our writer gives for the records in
  CSVTest.WriterMatchesPythonsReader. One "record N" line per record, then
  each field percent-encoded as UTF-8 on its own line.
- python-minimal.csv and python-all.csv: awkward records (quotes, commas and
  line breaks beside combining and spacing marks, joiners, variation
  selectors, skin tones and prepended signs) written by Python's csv.writer,
  the first as it quotes by default (only fields that need it, CR LF line
  ends), the second with every field quoted and LF line ends; the records
  written are in python-minimal.records.txt and python-all.records.txt.
- awkward-encoded.python-records.txt: what Python's csv module reads from
  awkward-encoded.csv, the text our writer gives for the records of both
  files above (CSVTest.PythonsCsvModuleAndOursReadEachOther checks that it
  still does).

Run from the repository root: tools/csv_fixtures.py
"""
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "csv")

ENCODED_COMMA = (
    'title,description,tags\n'
    '"Fix ""login""","line one\nline two"," padded "\n'
    ',"a,b;c\td",caf\u00e9 \U0001F44D\n'
    '"trailing, comma,","""",x\n'
)

# One row per list; a cell is a list of paragraphs (lines).
SHEET = [
    [["title"], ["description"], ["column"], ["priority"], ["tags"], ["created_at"]],
    [["Login page"], ["First line", "Second line"], ["Backlog"], ["High"], ["ui;web"], ["2026-10-05"]],
    [['Say "hello"'], ["Caf\u00e9 cr\u00e8me, \U0001F44D"], ["In Progress"], ["Low"], [], ["2026-10-05T09:30:00Z"]],
    [["Multi"], ["A", "", "B; with semicolon"], ["Done"], [], ["x"], []],
    [[" Leading space"], ["Trailing space "], ["Backlog"], ["Medium"], ["a,b"], ["2026-10-06 08:00"]],
]


def paragraph_xml(line):
    out = []
    for ch in line:
        if ch == "\t":
            out.append("<text:tab/>")
        elif ch == " " and (not out or out[-1] in ("<text:s/>", "<text:tab/>")):
            out.append("<text:s/>")
        else:
            out.append({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"}.get(ch, ch))
    return "<text:p>" + "".join(out) + "</text:p>"


def flat_ods():
    rows = []
    for row in SHEET:
        cells = []
        for cell in row:
            if not cell:
                cells.append("<table:table-cell/>")
            else:
                body = "".join(paragraph_xml(p) for p in cell)
                cells.append('<table:table-cell office:value-type="string">' + body + "</table:table-cell>")
        rows.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        "<office:body><office:spreadsheet><table:table table:name=\"Tickets\">"
        + "".join(rows)
        + "</table:table></office:spreadsheet></office:body></office:document>\n"
    )


def write_libreoffice_fixture():
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice not found: install libreoffice-calc-nogui")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "sheet.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(flat_ods())
        # Separator ";" (59), text delimiter '"' (34), character set UTF-8 (76).
        options = "59,34,76,1,,0,false,true,false,false,false"
        subprocess.run(
            [soffice, "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
             "--convert-to", "csv:Text - txt - csv (StarCalc):" + options, "--outdir", work, source],
            check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(work, "sheet.csv"), os.path.join(OUT, "spreadsheet-semicolon.csv"))


def write_records(records, path):
    """One "record N" line per record, then each field percent-encoded as
    UTF-8 on its own line."""
    lines = []
    for record in records:
        lines.append("record %d" % len(record))
        lines.extend(urllib.parse.quote(field.encode("utf-8"), safe="") for field in record)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines) + "\n")


def write_python_records():
    with open(os.path.join(OUT, "encoded-comma.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(ENCODED_COMMA)
    with open(os.path.join(OUT, "encoded-comma.csv"), encoding="utf-8", newline="") as f:
        records = list(csv.reader(f))
    write_records(records, os.path.join(OUT, "encoded-comma.python-records.txt"))


# Fields the default quoting quotes, each holding what joins a quote or a
# comma beside it.
AWKWARD_MINIMAL = [
    ["title", "description"],
    ['Er sagte "\u0301hallo"', 'x"\u0301y'],
    ['Emoji "\ufe0f quote', 'Mid"\u200dzwj'],
    ["\u0301accent first, then text", "Budget, Q1 \u0600"],
    ["\u0903, spacing mark first", "line\nbreak \u06dd"],
    ['"\u0301', '\u0600"'],
    ["a\u0600,b", "\U0001F44D\U0001F3FB \"ok\", \U0001F1EB\U0001F1F7"],
    ['\u200d"', '"\U0001F3FB', "\r\n\u0903"],
]

AWKWARD_PIECES = [
    "\u0301", "\u0903", "\u093e", "\u200d", "\u0600", "\u0605", "\u06dd", "\U000110BD", "\u1100", "\u1161",
    "\u11a8", "\uac00", "\u094d", "\u0915", "\U0001F1EB", "\U0001F1F7", "1\ufe0f\u20e3", "\ufe0f", "\u20e3",
    "\U0001F467", "\U0001F3FB", "\u00ad", "\ufeff", ",", ";", "\t", '"', "\r", "\n", "\r\n", "a", " ", "\u0416",
]


def awkward_all():
    """Random records of awkward pieces, three fields each."""
    rng = random.Random(20261219)
    rows = []
    for _ in range(40):
        rows.append(["".join(rng.choice(AWKWARD_PIECES) for _ in range(rng.randrange(0, 10))) for _ in range(3)])
    return rows


def write_awkward():
    for name, rows, options in [
        ("python-minimal", AWKWARD_MINIMAL, {}),
        ("python-all", awkward_all(), {"quoting": csv.QUOTE_ALL, "lineterminator": "\n"}),
    ]:
        with open(os.path.join(OUT, name + ".csv"), "w", encoding="utf-8", newline="") as f:
            csv.writer(f, **options).writerows(rows)
        write_records(rows, os.path.join(OUT, name + ".records.txt"))
    encoded = os.path.join(OUT, "awkward-encoded.csv")
    if os.path.exists(encoded):
        with open(encoded, encoding="utf-8", newline="") as f:
            records = list(csv.reader(f, strict=True))
        write_records(records, os.path.join(OUT, "awkward-encoded.python-records.txt"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_python_records()
    write_awkward()
    write_libreoffice_fixture()

#!/usr/bin/env bash
# Regenerates tests/data/xlsx: the sample workbooks and zip archive our writer makes, with what
# unzip, openpyxl and LibreOffice make of them, and the workbooks openpyxl and
# LibreOffice write, with what openpyxl reads from them. Needs unzip,
# python3-openpyxl and libreoffice-calc-nogui; CI needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
data=tests/data/xlsx
mkdir -p "$data"

cmake --build build --target core_tests >/dev/null
VENDRIMO_WRITE_XLSX_SAMPLES=1 ./build/tests/core_tests --gtest_filter='XLSXIndependentChecks.WrittenSamples*:TicketWorkbooksChecked.WrittenSamples*' >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in written_tickets written_template; do
  unzip -t -q "$data/$name.xlsx"
  /usr/bin/python3 tools/xlsx_dump.py "$data/$name.xlsx" > "$data/$name.openpyxl.json"
  soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$scratch" "$data/$name.xlsx" >/dev/null
  cp "$scratch/$name.csv" "$data/$name.libreoffice.csv"
  # The validations as LibreOffice understood them, one condition a line.
  soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to fods --outdir "$scratch" "$data/$name.xlsx" >/dev/null
  grep -o '<table:content-validation [^>]*>' "$scratch/$name.fods" \
    | sed -n 's/.*table:condition="\([^"]*\)".*/\1/p' > "$data/$name.libreoffice-validations.txt"
done

# The ticket sheet and the templates, every sheet of them.
for name in ticket_sheet_demo template_demo template_empty; do
  unzip -t -q "$data/$name.xlsx"
  /usr/bin/python3 tools/xlsx_dump.py "$data/$name.xlsx" > "$data/$name.openpyxl.json"
  rm -f "$scratch/$name"-*.csv
  soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,false,-1' \
    --outdir "$scratch" "$data/$name.xlsx" >/dev/null
  for sheet in "$scratch/$name"-*.csv; do
    cp "$sheet" "$data/$(basename "$sheet" .csv).libreoffice.csv"
  done
  soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to fods --outdir "$scratch" "$data/$name.xlsx" >/dev/null
  # Each validation as LibreOffice understood it: condition, input message and error message.
  /usr/bin/python3 tools/fods_validations.py "$scratch/$name.fods" > "$data/$name.libreoffice-validations.txt"
done
# The CSV template as Python's csv module reads it.
/usr/bin/python3 -c '
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    json.dump(list(csv.reader(f)), sys.stdout, ensure_ascii=False)
' "$data/template.csv" > "$data/template.csv.python.json"

# unzip checks every CRC; it shows names of entries made on MS-DOS in the OEM
# code page whatever their UTF-8 flag says, so Python's zipfile lists them.
(cd "$data" && unzip -t written_files.zip > written_files.unzip.txt)
/usr/bin/python3 -c '
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
print("bad entry:", archive.testzip())
for info in archive.infolist():
    print(info.filename, info.file_size, "%08x" % info.CRC, "utf-8" if info.flag_bits & 0x800 else "oem")
' "$data/written_files.zip" > "$data/written_files.zipfile.txt"

/usr/bin/python3 tools/make_xlsx_fixtures.py "$data"
echo "tests/data/xlsx regenerated"

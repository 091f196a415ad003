#!/bin/sh
# Regenerates the Windows-1252 test data from programs independent of ours:
# Python's cp1252 codec gives the whole byte table, iconv encodes a ticket file
# the way a spreadsheet saving "CSV" on that system would.
set -eu
out="$(dirname "$0")/../tests/data/csv"

python3 - > "$out/windows-1252.table.txt" <<'PY'
for byte in range(256):
    try:
        print("%02X %04X" % (byte, ord(bytes([byte]).decode("cp1252"))))
    except UnicodeDecodeError:
        print("%02X -" % byte)
PY

printf 'title;description;epic\r\nCaf\303\251 cr\303\250me;Na\303\257ve \342\200\234quotes\342\200\235 \342\202\254 5;\303\211t\303\251\r\nR\303\251sum\303\251 \342\200\223 \303\274ber;;\r\n' \
    | iconv -f UTF-8 -t WINDOWS-1252 > "$out/windows-1252.csv"

#!/usr/bin/python3
"""Prints the data validations of a flat OpenDocument spreadsheet (as
LibreOffice converts a workbook to .fods), one a line: the cells that carry
it, its condition, its input message and its error message. Used to check the
validations of the workbooks our writer makes."""
import sys
import xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def letters(index):
    text, n = "", index + 1
    while n > 0:
        n, r = divmod(n - 1, 26)
        text = chr(65 + r) + text
    return text


def paragraph(element):
    if element is None:
        return ""
    return "\n".join("".join(p.itertext()) for p in element.findall("text:p", NS))


def cells_by_validation(root):
    """For each validation name, the cell ranges that carry it, per column."""
    spans = {}
    for table in root.iter(q("table", "table")):
        sheet = table.get(q("table", "name"))
        row = 0
        for row_element in table.iter(q("table", "table-row")):
            rows = int(row_element.get(q("table", "number-rows-repeated"), "1"))
            column = 0
            for cell in row_element:
                if cell.tag not in (q("table", "table-cell"), q("table", "covered-table-cell")):
                    continue
                count = int(cell.get(q("table", "number-columns-repeated"), "1"))
                name = cell.get(q("table", "content-validation-name"))
                if name:
                    for c in range(column, column + count):
                        key = (name, sheet, c)
                        first, last = spans.get(key, (row, row + rows - 1))
                        spans[key] = (min(first, row), max(last, row + rows - 1))
                column += count
            row += rows
    result = {}
    for (name, sheet, c), (first, last) in sorted(spans.items(), key=lambda item: (item[0][1], item[0][2])):
        result.setdefault(name, []).append("%s.%s%d:%s%d" % (sheet, letters(c), first + 1, letters(c), last + 1))
    return result


def main(path):
    root = ET.parse(path).getroot()
    cells = cells_by_validation(root)
    for validation in root.iter(q("table", "content-validation")):
        name = validation.get(q("table", "name"))
        help_message = validation.find("table:help-message", NS)
        error_message = validation.find("table:error-message", NS)
        fields = [
            " ".join(cells.get(name, ["(no cells)"])),
            "condition=" + (validation.get(q("table", "condition")) or ""),
            "allow-empty=" + (validation.get(q("table", "allow-empty-cell")) or ""),
            "help=" + ("" if help_message is None else help_message.get(q("table", "title"), "") + ": " + paragraph(help_message)),
            "error=" + ("" if error_message is None else "%s %s: %s" % (
                error_message.get(q("table", "message-type"), ""), error_message.get(q("table", "title"), ""),
                paragraph(error_message))),
        ]
        print(" | ".join(fields))


if __name__ == "__main__":
    main(sys.argv[1])

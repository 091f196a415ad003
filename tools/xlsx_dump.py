#!/usr/bin/python3
"""Prints what openpyxl reads from a workbook, as JSON: every sheet's title,
frozen panes, filter, cell values, the styles that matter to us and the data
validations. Used to check the workbooks our writer makes."""
import datetime
import json
import subprocess
import sys

import openpyxl


def value_text(value):
    if isinstance(value, datetime.datetime):
        return "datetime " + value.isoformat()
    if isinstance(value, datetime.date):
        return "date " + value.isoformat()
    return value


def style_text(cell):
    if cell.font.b and cell.fill.fill_type == "solid":
        return "bold fill " + str(cell.fill.fgColor.rgb)
    if cell.number_format != "General":
        return cell.number_format
    if cell.alignment.wrap_text:
        return "wrap " + str(cell.alignment.vertical)
    return "plain"


def dump(path):
    unzip = subprocess.run(["unzip", "-t", "-q", path], capture_output=True, text=True)
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        cells, styles = {}, {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None:
                    cells[cell.coordinate] = value_text(cell.value)
                    styles[cell.coordinate] = style_text(cell)
        validations = []
        for dv in ws.data_validations.dataValidation:
            validations.append({
                "sqref": str(dv.sqref), "type": dv.type or "none", "formula1": dv.formula1,
                "errorStyle": dv.errorStyle or "stop", "errorTitle": dv.errorTitle, "error": dv.error,
                "promptTitle": dv.promptTitle, "prompt": dv.prompt,
                "allowBlank": dv.allow_blank, "showInputMessage": dv.showInputMessage,
                "showErrorMessage": dv.showErrorMessage,
            })
        column_styles = {letter: dim.number_format for letter, dim in ws.column_dimensions.items()}
        sheets.append({
            "title": ws.title, "freeze_panes": ws.freeze_panes, "auto_filter": ws.auto_filter.ref,
            "cells": cells, "styles": styles, "validations": validations, "column_styles": column_styles,
            "column_widths": {letter: dim.width for letter, dim in ws.column_dimensions.items()},
        })
    return {"unzip_ok": unzip.returncode == 0, "unzip_output": unzip.stdout.strip(), "sheets": sheets}


if __name__ == "__main__":
    json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False, indent=1, sort_keys=True)
    sys.stdout.write("\n")

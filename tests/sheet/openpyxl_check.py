"""Checks workbooks with openpyxl, an independent reader and writer.

openpyxl_check.py check FILE EXPECTED.json   compares the cells listed in EXPECTED
openpyxl_check.py make FILE                  writes a workbook with a chart sheet and a macro part
"""
import json
import sys
import zipfile

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.utils.escape import unescape

MACROS = b"\xd0\xcf\x11\xe0 stand-in macro storage \x00\x01\x02"


def check(path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    book = openpyxl.load_workbook(path, keep_vba=True)
    book.vba_archive.close()
    sheets = book.worksheets
    faults = []
    if len(sheets) != expected["sheets"]:
        faults.append(f"{len(sheets)} worksheets, expected {expected['sheets']}")
    for position, cell, kind, value in expected["cells"]:
        got = sheets[position - 1][cell]
        same = {
            "n": lambda: got.data_type == "n" and got.value == value,
            "s": lambda: got.data_type == "s" and got.value == value,
            # a text with the format's _xHHHH_ escapes undone, which openpyxl leaves in some
            "x": lambda: got.data_type == "s" and unescape(got.value) == value,
            "b": lambda: got.data_type == "b" and got.value == value,
            "e": lambda: got.data_type == "e" and got.value == value,
            "f": lambda: got.data_type == "f" and got.value == value,
            "empty": lambda: got.value is None,
        }[kind]()
        if not same:
            faults.append(f"{position}!{cell}: {got.value!r} ({got.data_type}), expected {value!r} ({kind})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def make(path):
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    data["A1"] = 12.5
    data["A2"] = "text"
    data["A3"] = True
    data["B1"] = -3
    data["C5"] = "\u0634\u0645\u0627"
    data["D1"] = "=A1*2"
    chart = BarChart()
    chart.add_data(Reference(data, min_col=1, min_row=1, max_row=3))
    book.create_chartsheet("Chart").add_chart(chart)
    book.create_sheet("Other")["A1"] = 99
    book.save(path)
    add_macros(path)
    return 0


def add_macros(path):
    """Adds a macro part the way a macro-enabled workbook holds it."""
    with zipfile.ZipFile(path) as source:
        parts = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in parts:
            if info.filename == "[Content_Types].xml":
                data = data.replace(
                    b"spreadsheetml.sheet.main+xml", b"PLACEHOLDER"
                ).replace(b"application/vnd.openxmlformats-officedocument.PLACEHOLDER",
                          b"application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                data = data.replace(
                    b"</Types>",
                    b'<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/></Types>')
            if info.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(
                    b"</Relationships>",
                    b'<Relationship Id="rIdVba" Type="http://schemas.microsoft.com/office/2006/'
                    b'relationships/vbaProject" Target="vbaProject.bin"/></Relationships>')
            target.writestr(info, data)
        target.writestr("xl/vbaProject.bin", MACROS)


if __name__ == "__main__":
    if sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    sys.exit(make(sys.argv[2]))

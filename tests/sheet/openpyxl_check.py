"""Checks workbooks with openpyxl, an independent reader and writer.

openpyxl_check.py check FILE EXPECTED.json   compares the cells listed in EXPECTED
openpyxl_check.py make FILE                  writes a workbook with a chart sheet and a macro part
openpyxl_check.py formulas FILE OUT USED.json
                                             writes FILE as OUT with the engineer's formulas over
                                             the cells that the program's windows save, H11 of
                                             worksheet 14 formatted as Text, and lists in USED
                                             the cells among them that hold numbers
openpyxl_check.py used FILE USED.json        checks that those cells still hold numbers, the
                                             formulas are as they were and H11 holds a text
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


# The cells that the windows save, by worksheet position: settings, column options,
# walls and wall sections.
SAVED_CELLS = {
    14: ["B26:K27", "D13:D18", "N12:N17", "S18:S31", "N40:N42", "V5:Z18", "W2:Z3",
         "D22:D24", "D29:D35", "N29:N33"],
    13: ["AT17:BE17", "AU14:BE15"],
    22: ["CI8:CM19", "GF7:GO14"],
}
TEXT_CELL = (14, "H11")


def formulas(path, out, used_path):
    book = openpyxl.load_workbook(path, keep_vba=True)
    sheets = book.worksheets
    used = {"numbers": [], "formulas": []}
    for position, ranges in SAVED_CELLS.items():
        sheet = sheets[position - 1]
        for row, area in enumerate(ranges, start=1):
            first = area.split(":")[0]
            for cell in (c for line in sheet[area] for c in line):
                if cell.data_type == "n" and cell.value is not None and \
                        (position, cell.coordinate) != TEXT_CELL:
                    used["numbers"].append([position, cell.coordinate])
            for column, formula in (("ZA", f"=SUM({area})"),
                                    ("ZB", f'=IF({first}>105,"tall","short")')):
                sheet[f"{column}{row}"] = formula
                used["formulas"].append([position, f"{column}{row}", formula])
    position, cell = TEXT_CELL
    sheets[position - 1][cell].number_format = "@"
    book.save(out)
    with open(used_path, "w", encoding="utf-8") as f:
        json.dump(used, f)
    return 0


def used(path, used_path):
    with open(used_path, encoding="utf-8") as f:
        cells = json.load(f)
    sheets = openpyxl.load_workbook(path, keep_vba=True).worksheets
    faults = []
    for position, cell in cells["numbers"]:
        got = sheets[position - 1][cell]
        if got.data_type != "n":
            faults.append(f"{position}!{cell}: {got.value!r} ({got.data_type}), not a number")
    for position, cell, formula in cells["formulas"]:
        got = sheets[position - 1][cell]
        if got.value != formula:
            faults.append(f"{position}!{cell}: {got.value!r}, not the formula {formula}")
    position, cell = TEXT_CELL
    got = sheets[position - 1][cell]
    if got.data_type != "s" or got.number_format != "@":
        faults.append(f"{position}!{cell}: {got.value!r} ({got.data_type}, {got.number_format})")
    for fault in faults:
        print(fault)
    return 1 if faults or not cells["numbers"] else 0


if __name__ == "__main__":
    commands = {"check": check, "make": make, "formulas": formulas, "used": used}
    sys.exit(commands[sys.argv[1]](*sys.argv[2:]))

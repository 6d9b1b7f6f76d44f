"""Workbooks this program exported, read back by other programs.

export_readback.py TOOL WORKDIR runs TOOL (export_sample_tool) to write a
sample workbook as XLSX and ODS with the values this program computed, then:
- python3-openpyxl reads the XLSX: sheet names, values, formulas, their
  cached results and number formats;
- LibreOffice (soffice, headless, with a private profile set to recalculate
  every formula on load) converts both files to CSV in one run, and every
  cell must show the value this program computed. A second workbook whose
  cached results are wrong on purpose shows that LibreOffice did recompute
  the formulas, so the formula texts themselves are right. Times typed
  into cells show as typed, and LibreOffice holds them as those times to
  the second (12:30 as 12:30:00, not 12:29:59.99997), read from its own
  flat ODS of each file.
Exits 77 (skipped) only when soffice is not installed.
"""
import csv
import datetime
import json
import os
import re
import shutil
import subprocess
import sys

RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""
# Comma-separated, double-quoted, UTF-8, every sheet to its own file.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


def close(a, b):
    return a is not None and b is not None and abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def serial(value):
    """openpyxl's reading of a number under a date or time format, as the number."""
    if isinstance(value, datetime.datetime):
        return (value - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second) / 86400
    return value


def cell_address(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return int(ref[len(letters):]) - 1, col - 1


def check_openpyxl(path, sheets):
    import openpyxl

    formulas = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    check(formulas.sheetnames == [s["xlsx_name"] for s in sheets],
          f"openpyxl sheet names {formulas.sheetnames}")
    for sheet in sheets:
        ws = formulas[sheet["xlsx_name"]]
        wc = cached[sheet["xlsx_name"]]
        for cell in sheet["cells"]:
            where = f"openpyxl {sheet['xlsx_name']}!{cell['ref']}"
            text, number = cell["text"], as_number(cell["text"])
            value, result = serial(ws[cell["ref"]].value), serial(wc[cell["ref"]].value)
            if cell["formula"] is not None:
                check(value == cell["formula"], f"{where}: formula {value!r}")
                if number is not None:
                    check(close(as_number(str(result)), number), f"{where}: cached {result!r}, computed {text}")
                else:
                    check(result == text, f"{where}: cached {result!r}, computed {text!r}")
            elif cell["format"] == "boolean" and number is None:
                check(value is (text.lower() == "true"), f"{where}: boolean {value!r}")
            elif number is None or cell["format"] == "text":
                check(value == text, f"{where}: text {value!r}")
            else:
                check(isinstance(value, (int, float)) and not isinstance(value, bool) and close(value, number),
                      f"{where}: number {value!r}, computed {text}")
            expected_code = cell["xlsx_code"] if number is not None else None
            if cell["formula"] is not None or number is not None:
                check(ws[cell["ref"]].number_format == (expected_code or "General"),
                      f"{where}: number format {ws[cell['ref']].number_format!r}, wanted {expected_code!r}")


def shown_number(shown):
    """The number LibreOffice shows as text: raw, a percent, a date or a time."""
    if shown.endswith("%"):
        n = as_number(shown[:-1])
        return None if n is None else n / 100
    if re.fullmatch(r"\d{4}-\d{2}-\d{2}", shown):
        return float((datetime.date.fromisoformat(shown) - datetime.date(1899, 12, 30)).days)
    m = re.fullmatch(r"(\d{1,2}):(\d{2})(?::(\d{2}))?(?: ([AP])M)?", shown)
    if m:
        hour = int(m.group(1))
        if m.group(4):
            hour = hour % 12 + (12 if m.group(4) == "P" else 0)
        return (hour * 3600 + int(m.group(2)) * 60 + int(m.group(3) or 0)) / 86400
    return as_number(shown)


def check_shown(label, sheet, rows):
    wanted = {cell_address(c["ref"]): c for c in sheet["cells"]}
    seen = {(r, c) for r, row in enumerate(rows) for c, v in enumerate(row) if v != ""}
    for at in sorted(seen | set(wanted)):
        where = f"{label} {sheet['name']}!{at}"
        shown = rows[at[0]][at[1]] if at[0] < len(rows) and at[1] < len(rows[at[0]]) else ""
        cell = wanted.get(at)
        if cell is None:
            check(False, f"{where}: shows {shown!r} where nothing was written")
            continue
        text, number = cell["text"], as_number(cell["text"])
        if number is not None and cell["format"] not in ("text", "boolean"):
            check(close(shown_number(shown), number), f"{where}: shows {shown!r}, computed {text}")
        else:
            check(shown == text, f"{where}: shows {shown!r}, computed {text!r}")


def run_soffice(soffice, work, inputs):
    profile = os.path.join(work, "lo-profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(RECALC_ALWAYS)
    out = os.path.join(work, "csv")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    result = subprocess.run(
        [soffice, "--headless", "--norestore", "--nolockcheck",
         "-env:UserInstallation=file://" + os.path.abspath(profile),
         "--convert-to", CSV_FILTER, "--outdir", out] + inputs,
        capture_output=True, text=True, timeout=150)
    # "Writing sheet NAME -> PATH", in sheet order, for each input in turn.
    written = {}
    current = None
    for line in result.stdout.splitlines():
        m = re.match(r"convert (.*) using filter", line)
        if m:
            current = os.path.basename(m.group(1))
            written[current] = []
        m = re.match(r"Writing sheet .* -> (.*)$", line)
        if m and current:
            written[current].append(m.group(1))
    if result.returncode != 0 or len(written) != len(inputs):
        sys.exit(f"FAILED: soffice\n{result.stdout}\n{result.stderr}")
    tables = {}
    for name, paths in written.items():
        tables[name] = []
        for path in paths:
            with open(path, newline="", encoding="utf-8") as f:
                tables[name].append(list(csv.reader(f)))
    return tables


# The times typed into the "times" workbook ("12:30", "9:30 PM", "23:59:59"):
# as the CSV filter writes a time (not as shown), and as LibreOffice holds it.
TYPED_TIMES = [("12:30:00 PM", "PT12H30M00S"), ("09:30:00 PM", "PT21H30M00S"), ("11:59:59 PM", "PT23H59M59S")]


def check_times(soffice, work, shown):
    for kind in ("xlsx", "ods"):
        tables = shown[f"times-{kind}.{kind}"]
        row = tables[0][0] if tables and tables[0] else []
        check(row == [t for t, _ in TYPED_TIMES], f"LibreOffice {kind}: typed times show {row!r}")
    profile = os.path.join(work, "lo-profile")
    out = os.path.join(work, "fods")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    inputs = [os.path.join(work, n) for n in ("times-xlsx.xlsx", "times-ods.ods")]
    result = subprocess.run(
        [soffice, "--headless", "--norestore", "--nolockcheck",
         "-env:UserInstallation=file://" + os.path.abspath(profile),
         "--convert-to", "fods", "--outdir", out] + inputs,
        capture_output=True, text=True, timeout=150)
    if result.returncode != 0:
        sys.exit(f"FAILED: soffice\n{result.stdout}\n{result.stderr}")
    for kind in ("xlsx", "ods"):
        with open(os.path.join(out, f"times-{kind}.fods"), encoding="utf-8") as f:
            held = re.findall(r'office:time-value="([^"]*)"', f.read())
        check(held == [h for _, h in TYPED_TIMES], f"LibreOffice {kind}: typed times held as {held!r}")


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    result = subprocess.run([tool, work], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAILED: {tool}\n{result.stdout}\n{result.stderr}")
    with open(os.path.join(work, "expected.json")) as f:
        expected = json.load(f)
    sheets, stale = expected["sample"], expected["stale"]

    check_openpyxl(os.path.join(work, "sample-xlsx.xlsx"), sheets)

    soffice = shutil.which("soffice")
    if soffice is None:
        print("\n".join(failures) or "openpyxl read-back passed")
        print("SKIPPED: soffice is not installed (Debian package libreoffice-calc-nogui)")
        sys.exit(1 if failures else 77)
    inputs = [os.path.join(work, n) for n in ("sample-xlsx.xlsx", "sample-ods.ods", "stale-xlsx.xlsx", "stale-ods.ods",
                                              "times-xlsx.xlsx", "times-ods.ods")]
    shown = run_soffice(soffice, work, inputs)
    for kind in ("xlsx", "ods"):
        tables = shown[f"sample-{kind}.{kind}"]
        check(len(tables) == len(sheets), f"LibreOffice {kind}: {len(tables)} sheets")
        for sheet, rows in zip(sheets, tables):
            check_shown(f"LibreOffice {kind}", sheet, rows)
        for sheet, rows in zip(stale, shown[f"stale-{kind}.{kind}"]):
            check_shown(f"LibreOffice recalculated {kind}", sheet, rows)
    check_times(soffice, work, shown)

    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("openpyxl and LibreOffice read back every exported cell")


if __name__ == "__main__":
    main()

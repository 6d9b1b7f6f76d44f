#!/usr/bin/env python3
"""Opens the program's CSV export in LibreOffice and saves it as CSV again.

usage: csv_libreoffice_interop.py CSV_TOOL WORKDIR

The program exports a sample sheet (csv_tool export) whose fields need every
kind of quoting; LibreOffice headless opens the file as comma-separated
UTF-8 with double quotes and converts it back to CSV; the program's reader
finds the same fields in LibreOffice's file (csv_tool fields). LibreOffice
keeps a line break inside a cell as a line feed alone, so CR LF inside a
field comes back as LF.

Exits 77 (skipped) when soffice is not installed.
"""
import json
import os
import shutil
import subprocess
import sys

CSV_OPTIONS = "44,34,76,1"  # comma, double quote, UTF-8, from line 1


def main():
    tool, work = sys.argv[1:3]
    soffice = shutil.which("soffice")
    if soffice is None:
        print("skipped: soffice is not installed (Debian: libreoffice-calc-nogui)")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "out"))
    ours = os.path.join(work, "exported.csv")
    written = json.loads(subprocess.run([tool, "export", ours], check=True, capture_output=True, text=True).stdout)

    subprocess.run(
        [soffice, f"-env:UserInstallation=file://{os.path.abspath(work)}/profile", "--headless",
         f"--infilter=CSV:{CSV_OPTIONS}",
         "--convert-to", f"csv:Text - txt - csv (StarCalc):{CSV_OPTIONS}",
         "--outdir", os.path.join(work, "out"), ours],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    theirs = os.path.join(work, "out", "exported.csv")
    read_back = json.loads(subprocess.run([tool, "fields", theirs], check=True, capture_output=True, text=True).stdout)

    expected = [[col, row, text.replace("\r\n", "\n")] for col, row, text in written]
    if read_back == expected:
        print(f"ok: LibreOffice kept the {len(expected)} fields of the program's export")
        print("1 passed, 0 failed")
        return 0
    print(f"MISMATCH\n  LibreOffice: {read_back}\n  expected:    {expected}")
    print("0 passed, 1 failed")
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Cross-checks the workbook layout with the npm package @automerge/automerge.

usage: doc_schema_interop.py DOC_SCHEMA_TOOL WORKDIR

1. The package writes a workbook in the program's layout, with values of
   every kind peers and older files may hold, concurrent chart and comment
   containers, and entries the program must skip (doc_schema.mjs write); the
   program reads it (doc_schema_tool read) exactly as the script expects.
2. The program writes a workbook (doc_schema_tool write); the package reads it
   with a strict reader of the layout (doc_schema.mjs read) and finds what the
   program itself reads back.

Exits 77 (skipped) when the package or node is not installed.
"""
import json
import os
import shutil
import sys

from interop_support import HERE, find_node, run


def compare(label, got, want):
    if got == want:
        print(f"ok: {label}")
        return True
    print(f"MISMATCH: {label}\n  got:  {json.dumps(got, sort_keys=True)}\n  want: {json.dumps(want, sort_keys=True)}")
    return False


def main():
    tool, work = sys.argv[1:3]
    node = find_node("cross-check the workbook layout with @automerge/automerge")
    if node is None:
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(HERE, "doc_schema.mjs")

    theirs = os.path.join(work, "written-by-package.automerge")
    expected = json.loads(run([node, script, "write", theirs]))
    ok = compare("the package's workbook read by the program", json.loads(run([tool, "read", theirs])), expected)

    ours = os.path.join(work, "written-by-program.automerge")
    run([tool, "write", ours])
    ok &= compare("the program's workbook read by the package",
                  json.loads(run([node, script, "read", ours])), json.loads(run([tool, "read", ours])))
    print("2 passed, 0 failed" if ok else "failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

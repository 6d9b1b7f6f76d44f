#!/usr/bin/env python3
"""Cross-checks the document store with the npm package @automerge/automerge.

usage: interop.py DOC_DUMP DOC_WRITE WORKDIR

1. The package writes sample and random documents (oracle/make.mjs,
   oracle/fuzz.mjs); every one loads in our store with the heads, actors and
   typed tree that the package itself reads (doc_dump vs oracle/dump_many.mjs).
2. Our store saves each of them again, and writes documents of its own in the
   program's layout (doc_write); the package loads every one with the heads
   and tree that our store reads.
3. Edit scripts run on both (oracle/replay.mjs, doc_write replay) with the
   same actors, times and messages give the same file, byte for byte.

Exits 77 (skipped) when the package is not installed.
"""
import json
import os
import shutil
import sys

from interop_support import HERE, find_node, run

# (count, seed, steps) of the random documents: many small ones, a few long histories.
FUZZ_BATCHES = [(40, 7, 14), (15, 11, 40)]


def dumps(tool, files):
    out = {}
    for i in range(0, len(files), 200):
        out.update(json.loads(run(tool + files[i:i + 200])))
    return out


def view(d):
    return {k: d.get(k) for k in ("heads", "actors", "typed", "error")}


def main():
    doc_dump, doc_write, work = sys.argv[1:4]
    node = find_node("cross-check with @automerge/automerge")
    if node is None:
        return 77
    shutil.rmtree(work, ignore_errors=True)
    samples = os.path.join(work, "samples")
    replays = os.path.join(work, "replay")
    fuzz_dirs = [os.path.join(work, f"fuzz{i}") for i in range(len(FUZZ_BATCHES))]
    ours_dir = os.path.join(work, "ours")
    os.makedirs(ours_dir)
    run([node, os.path.join(HERE, "oracle", "make.mjs"), samples])
    replay_names = run([node, os.path.join(HERE, "oracle", "replay.mjs"), replays]).split()
    for d, (count, seed, steps) in zip(fuzz_dirs, FUZZ_BATCHES):
        run([node, os.path.join(HERE, "oracle", "fuzz.mjs"), d, str(count), str(seed), str(steps)])
    theirs_files = sorted(
        os.path.join(d, f) for d in [samples, replays] + fuzz_dirs for f in os.listdir(d)
        if f.endswith((".automerge", ".changes", ".change")))

    node_dump = [node, os.path.join(HERE, "oracle", "dump_many.mjs")]
    failures = []
    passed = 0

    def compare(label, got, want):
        nonlocal passed
        if view(got) == view(want) and "error" not in want:
            passed += 1
        else:
            failures.append(label)
            print(f"MISMATCH {label}\n  ours:    {json.dumps(view(got))[:600]}\n  package: {json.dumps(view(want))[:600]}")

    # 1. The package's files, read by us.
    pkg = dumps(node_dump, theirs_files)
    ours = dumps([doc_dump], theirs_files)
    for f in theirs_files:
        compare(f"read {os.path.relpath(f, work)}", ours[f], pkg[f])

    # 2. Our files, read by the package.
    written = []
    for f in theirs_files:
        out = os.path.join(ours_dir, os.path.relpath(f, work).replace(os.sep, "-") + ".resaved")
        run([doc_write, "resave", f, out])
        written.append((out, f))
    for kind in ("workbook", "scalars"):
        out = os.path.join(ours_dir, kind + ".automerge")
        run([doc_write, kind, out])
        written.append((out, None))
    files = [w for w, _ in written]
    pkg2 = dumps(node_dump, files)
    ours2 = dumps([doc_dump], files)
    for out, source in written:
        compare(f"package reads our {os.path.basename(out)}", ours2[out], pkg2[out])
        if source is not None:
            compare(f"resave keeps {os.path.basename(source)}", pkg2[out], pkg[source])

    # 3. The same edits on both sides.
    for name in replay_names:
        theirs = os.path.join(replays, name + ".automerge")
        ours = os.path.join(ours_dir, "replay-" + name + ".automerge")
        run([doc_write, "replay", name, ours])
        with open(theirs, "rb") as a, open(ours, "rb") as b:
            same = a.read() == b.read()
        if same:
            passed += 1
        else:
            failures.append(f"replay {name}")
            got = json.loads(run([doc_dump, ours]))
            print(f"MISMATCH replay {name}: the files differ\n  ours:    {json.dumps(view(got))[:600]}\n"
                  f"  package: {json.dumps(view(pkg[theirs]))[:600]}")

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

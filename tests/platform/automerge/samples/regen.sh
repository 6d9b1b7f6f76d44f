#!/bin/sh
# Rebuilds the sample files and the JSON dumps the npm package prints of them,
# with the oracle scripts of tests/interop (run `npm ci` there first).
set -e
here=$(cd "$(dirname "$0")" && pwd)
oracle="$here/../../../interop/oracle"
rm -f "$here"/*.automerge "$here"/*.changes "$here"/*.change "$here"/*.json
node "$oracle/make.mjs" "$here"
for f in "$here"/*.automerge "$here"/*.changes "$here"/*.change; do
  node "$oracle/dump.mjs" "$f" --plain > "$f.json"
done

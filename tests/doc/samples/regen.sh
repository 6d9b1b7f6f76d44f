#!/bin/sh
# Rebuilds the workbook samples with the npm package, through the scripts of
# tests/interop/oracle (run `npm ci` in tests/interop first).
set -e
here=$(cd "$(dirname "$0")" && pwd)
node "$here/../../interop/oracle/op_ceiling.mjs" "$here/op-ceiling.automerge"

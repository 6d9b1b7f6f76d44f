// dump_many.mjs — dump.mjs's default output for many files in one run.
//
// usage: node dump_many.mjs FILE...
// Prints one JSON object {FILE: {heads, actors, typed} | {error: text}}.
// The typed forms are those of dump.mjs (both take them from typed_tree.mjs).
import * as A from '@automerge/automerge'
import { readFileSync } from 'node:fs'
import { dumpDocument } from './typed_tree.mjs'

const result = {}
for (const file of process.argv.slice(2)) {
  try {
    result[file] = dumpDocument(A.load(new Uint8Array(readFileSync(file))))
  } catch (e) {
    result[file] = { error: String(e && e.message ? e.message : e) }
  }
}
const replacer = (_k, v) => (typeof v === 'bigint' ? v.toString() : v)
process.stdout.write(JSON.stringify(result, replacer))

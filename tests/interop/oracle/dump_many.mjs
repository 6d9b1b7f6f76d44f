// dump_many.mjs — dump.mjs's default output for many files in one run.
//
// usage: node dump_many.mjs FILE...
// Prints one JSON object {FILE: {heads, actors, typed} | {error: text}}.
// The typed forms are those of dump.mjs (copied from it).
import * as A from '@automerge/automerge'
import { readFileSync } from 'node:fs'

const hex = u8 => Buffer.from(u8).toString('hex')

function dump(bytes) {
  const doc = A.load(bytes)
  const be = A.getBackend(doc)
  function scalar(datatype, value) {
    switch (datatype) {
      case 'null': return { null: null }
      case 'boolean': return { bool: value }
      case 'int': return { int: Number(value) }
      case 'uint': return { uint: BigInt(value).toString() }
      case 'f64': return { f64: value }
      case 'str': return { str: value }
      case 'bytes': return { bytes: hex(value) }
      case 'counter': return { counter: Number(value) }
      case 'timestamp': return { timestamp: value instanceof Date ? value.getTime() : Number(value) }
      default: return { unknown: String(value), datatype }
    }
  }
  function typedObject(id, type) {
    if (type === 'text') return { text: be.text(id), id }
    if (type === 'map' || type === 'table') {
      const out = {}
      for (const key of [...be.keys(id)].sort()) out[key] = be.getAll(id, key).map(typedEntry)
      return { map: out, id }
    }
    if (type === 'list') {
      const items = []
      const n = be.length(id)
      for (let i = 0; i < n; i++) items.push(be.getAll(id, i).map(typedEntry))
      return { list: items, id }
    }
    throw new Error('unknown object type ' + type)
  }
  function typedEntry(entry) {
    const [datatype] = entry
    if (datatype === 'map' || datatype === 'list' || datatype === 'text' || datatype === 'table') {
      const id = entry[1]
      return { ...typedObject(id, datatype), op: id }
    }
    return { ...scalar(datatype, entry[1]), op: entry[2] }
  }
  const out = { heads: [...A.getHeads(doc)].sort() }
  const changes = A.getAllChanges(doc).map(c => A.decodeChange(c))
  out.actors = [...new Set(changes.map(c => c.actor))].sort()
  out.typed = typedObject('_root', 'map')
  return out
}

const result = {}
for (const file of process.argv.slice(2)) {
  try {
    result[file] = dump(new Uint8Array(readFileSync(file)))
  } catch (e) {
    result[file] = { error: String(e && e.message ? e.message : e) }
  }
}
const replacer = (_k, v) => (typeof v === 'bigint' ? v.toString() : v)
process.stdout.write(JSON.stringify(result, replacer))

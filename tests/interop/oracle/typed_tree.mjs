// typed_tree.mjs — the typed view of a loaded document that dump.mjs and
// dump_many.mjs print. The value forms are described in dump.mjs.
import * as A from '@automerge/automerge'

export const hex = u8 => Buffer.from(u8).toString('hex')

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

// The document tree from the root map down, every value typed and every
// conflicting value of a key or index kept in the store's order.
export function typedTree(doc) {
  const be = A.getBackend(doc)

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
    // entry is [datatype, value, opid] for scalars, [objtype, objid] for objects
    const [datatype] = entry
    if (datatype === 'map' || datatype === 'list' || datatype === 'text' || datatype === 'table') {
      const id = entry[1]
      return { ...typedObject(id, datatype), op: id }
    }
    return { ...scalar(datatype, entry[1]), op: entry[2] }
  }

  return typedObject('_root', 'map')
}

// Every change of the document, decoded.
export const decodedChanges = doc => A.getAllChanges(doc).map(c => A.decodeChange(c))

// The default dump: {heads, actors, typed}; `typed: false` leaves out the tree.
export function dumpDocument(doc, { typed = true, changes = decodedChanges(doc) } = {}) {
  const out = { heads: [...A.getHeads(doc)].sort() }
  out.actors = [...new Set(changes.map(c => c.actor))].sort()
  if (typed) out.typed = typedTree(doc)
  return out
}

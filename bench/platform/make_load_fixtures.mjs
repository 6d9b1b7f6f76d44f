// make_load_fixtures.mjs — writes the documents the load benchmarks start
// from, with the npm package (tests/interop/node_modules, npm ci there), so
// that bench_automerge's BM_LoadFixture and package_load.mjs time the very
// same bytes:
//
//   cells-100000.automerge, cells-1000000.automerge
//       one sheet of N cells in the program's layout, built in one change
//       (actor aa x16, time 0): wb/sheets/0/cells/"col,row" -> {raw}
//   long-text.automerge
//       one text object about 1.2 million characters long, typed in by three
//       writers in about 20,000 small changes, with some words deleted and
//       retyped in the middle: a long editing session
//
// usage: node make_load_fixtures.mjs OUTPUT_FOLDER [--cells 100000,1000000] [--no-text]
// Deterministic: the same folder contents on every run. The cells take about
// a minute, the long text about seven (the package's merges between writers).
import { createRequire } from 'node:module'
import { mkdirSync, writeFileSync } from 'node:fs'

const require = createRequire(import.meta.url)
const api = require(new URL(
  '../../tests/interop/node_modules/@automerge/automerge/dist/mjs/wasm_bindgen_output/nodejs/automerge_wasm.cjs',
  import.meta.url).pathname)

const args = process.argv.slice(2)
const out = args.find(a => !a.startsWith('--'))
if (!out) {
  console.error('usage: node make_load_fixtures.mjs OUTPUT_FOLDER [--cells 100000,1000000] [--no-text]')
  process.exit(2)
}
const cellsAt = args.indexOf('--cells')
const sizes = (cellsAt >= 0 ? args[cellsAt + 1] : '100000,1000000').split(',').map(Number)
mkdirSync(out, { recursive: true })

const WORDS = ['alpha', 'bravo', 'charlie', 'delta', 'echo', 'foxtrot', 'golf', 'hotel',
  'india', 'juliett', 'kilo', 'lima', 'mike', 'november', 'oscar', 'papa']

function colLetters(col) {
  let n = col
  let s = ''
  for (;;) {
    s = String.fromCharCode(65 + (n % 26)) + s
    if (n <= 25) break
    n = Math.floor(n / 26) - 1
  }
  return s
}

// The same cell texts as bench_automerge's am_cell.
function cell(i) {
  const col = i % 100
  const row = Math.floor(i / 100)
  let raw
  switch (i % 3) {
    case 0: raw = '=' + colLetters(col) + String(row + 2) + '+1'; break
    case 1: raw = String((i * 7919) % 100003) + '.' + String(i % 100).padStart(2, '0'); break
    default: raw = WORDS[i % 16]
  }
  return { key: `${col},${row}`, raw }
}

function cellsDocument(n) {
  const h = api.create({ actor: 'aa'.repeat(16) })
  const wb = h.putObject('_root', 'wb', {})
  const sheets = h.putObject(wb, 'sheets', [])
  h.putObject(wb, 'settings', {})
  const sheet = h.insertObject(sheets, 0, {})
  h.put(sheet, 'resource_id', sheet, 'str')
  h.put(sheet, 'name', 'Sheet1', 'str')
  const cells = h.putObject(sheet, 'cells', {})
  h.putObject(sheet, 'charts', {})
  h.putObject(sheet, 'comments', {})
  h.putObject(sheet, 'comment_replies', {})
  for (let i = 0; i < n; i++) {
    const c = cell(i)
    h.put(h.putObject(cells, c.key, {}), 'raw', c.raw, 'str')
  }
  h.commit(null, 0)
  return h
}

// A small deterministic generator (integers below 2^53 throughout).
let seed = 20261215
function next(n) {
  seed = (seed * 48271) % 2147483647
  return seed % n
}

function longTextDocument(target) {
  // Each writer has its own copy and catches up with the last one's before
  // typing.
  const writers = ['11', '22', '33'].map(b => api.create({ actor: b.repeat(16) }))
  let h = writers[0]
  const text = h.putObject('_root', 'text', '')
  h.commit(null, 0)
  let length = 0
  let time = 1
  while (length < target) {
    // A writer's session: several changes typed at one place, mostly the end.
    const last = h
    h = writers[next(writers.length)]
    if (h !== last) h.merge(last)
    let at = next(10) === 0 ? next(length + 1) : length
    const changes = 1 + next(12)
    for (let c = 0; c < changes; c++) {
      let phrase = ''
      const words = 4 + next(12)
      for (let w = 0; w < words; w++) {
        phrase += WORDS[next(WORDS.length)] + (next(9) === 0 ? '. ' : ' ')
      }
      if (length > 200 && next(8) === 0) {
        // A few words taken back before typing on.
        const gone = Math.min(at, 3 + next(20))
        h.splice(text, at - gone, gone, '')
        at -= gone
        length -= gone
      }
      h.splice(text, at, 0, phrase)
      at += phrase.length
      length += phrase.length
      h.commit(null, time++)
    }
  }
  return h
}

for (const n of sizes) {
  writeFileSync(`${out}/cells-${n}.automerge`, cellsDocument(n).save())
}
if (!args.includes('--no-text')) {
  writeFileSync(`${out}/long-text.automerge`, longTextDocument(1200000).save())
}

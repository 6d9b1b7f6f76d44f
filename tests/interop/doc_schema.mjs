// doc_schema.mjs — the workbook layout written and read by the npm package,
// for doc_schema_interop.py.
//
//   node doc_schema.mjs write FILE   writes a workbook in the program's layout
//                                    with values of every kind a peer or an
//                                    older file may hold (and some that must
//                                    be skipped), and prints the reading the
//                                    program must make of it, as JSON
//   node doc_schema.mjs read FILE    reads a workbook the program wrote, with
//                                    a strict reader of the layout (texts must
//                                    be scalar strings, numbers signed
//                                    integers), and prints its reading as JSON
//
// The reading: {names, active, settings: {currency, date_format, time_format},
// sheets: [{id, name, color, cells: [[col, row, raw]], formats: [[col, row,
// fmt]], charts: [...], comments: [...]}]}, cells and formats in row-major
// order, charts, threads and replies by id.
import * as A from '@automerge/automerge'
import { readFileSync, writeFileSync } from 'node:fs'

const [command, file] = process.argv.slice(2)
const S = s => new A.ImmutableString(s)

function fail(message) {
  console.error('doc_schema.mjs: ' + message)
  process.exit(1)
}

function write() {
  const AA = 'aa'.repeat(16)
  let plan, blank
  let doc = A.change(A.init({ actor: AA }), { time: 0 }, d => {
    d.wb = { sheets: [], settings: {} }
    d.wb.active = new A.Float64(1.9)
    d.wb.settings.currency = S('eur')
    d.wb.settings.date_format = S('Long')
    d.wb.settings.time_format = S('h12')
    d.wb.sheets.push({ name: S('Plan'), cells: {} })
    plan = A.getObjectId(d.wb.sheets[0])
    const s0 = d.wb.sheets[0]
    s0.resource_id = S(plan)
    s0.color = new A.Float64(3.9)
    s0.cells['0,0'] = { raw: S('Region') }
    s0.cells['1,0'] = { raw: S('12.5'), fmt: S('currency:EUR') }
    s0.cells['2,0'] = { raw: S('=B1*2'), fmt: S('general') }
    s0.cells['0,1'] = { fmt: S('percent') }
    s0.cells['3,0'] = { raw: S(''), fmt: S('date:Long') }
    s0.cells['1,1'] = { raw: S('x'), fmt: S('currency') } // no code: the reader's default currency (USD)
    s0.cells['4,0'] = { raw: 'a text object, not a scalar' }
    s0.cells['5,0'] = { raw: 42 }
    s0.cells['01,0'] = { raw: S('leading zero') }
    s0.cells['1,1048576'] = { raw: S('past the last row') }
    s0.cells['2,2,2'] = { raw: S('three numbers') }
    s0.cells['6,6'] = S('not a map')
    s0.charts = {
      'c-b': { title: S('Sales'), kind: S('line'), c0: 0, r0: 0, c1: 4, r1: new A.Counter(9) },
      'c-a': { title: S(''), kind: S('column'), c0: 5, r0: 5, c1: 0, r1: 0 },
      'c-caps': { title: S('x'), kind: S('Column'), c0: 0, r0: 0, c1: 0, r1: 0 },
      'c-negative': { title: S('x'), kind: S('line'), c0: 0, r0: 0, c1: 0, r1: -1 },
      'c-text-title': { title: 'text object', kind: S('line'), c0: 0, r0: 0, c1: 0, r1: 0 },
    }
    // Number wrappers take effect when assigned on their own, not inside a literal.
    s0.charts['c-b'].c0 = new A.Float64(2.7)
    s0.charts['c-b'].r0 = new A.Uint(1)
    s0.comments = {
      't-1': {
        author: S('Ann'), body: S('Check'), resolved: true, c0: 1, r0: 0, c1: 1, r1: 0,
        replies: { 'r-2': { author: S('Cy'), body: S('inner') } },
      },
      't-0': { author: S('Bob'), body: S('Int resolved'), resolved: 1, c0: 0, r0: 0, c1: 2, r1: 2 },
    }
    s0.comment_replies = {
      'r-1': { parent_id: S('t-1'), author: S('Bob'), body: S('outer') },
      'r-0': { parent_id: S('gone'), author: S('Eve'), body: S('orphan') },
    }
    d.wb.sheets.push({ resource_id: S('0b5f3c1e-7d2a-4e6b-9c8f-1a2b3c4d5e6f'), name: S('Data'), cells: {} })
    d.wb.sheets[1].cells['0,0'] = { raw: S('1') }
    d.wb.sheets[1].cells['0,1'] = { raw: S('=A1+1') }
    d.wb.sheets.push({ name: S(''), color: new Date(2) })
    blank = A.getObjectId(d.wb.sheets[2])
  })
  // Two peers each create the second sheet's chart and comment containers.
  let left = A.change(A.clone(doc, { actor: 'bb'.repeat(16) }), { time: 0 }, d => {
    d.wb.sheets[1].charts = { 'chart-left': { title: S('L'), kind: S('column'), c0: 0, r0: 0, c1: 1, r1: 1 } }
    d.wb.sheets[1].comments = { 'thread-left': { author: S('Lee'), body: S('left'), resolved: false, c0: 0, r0: 0, c1: 0, r1: 0 } }
  })
  let right = A.change(A.clone(doc, { actor: 'cc'.repeat(16) }), { time: 0 }, d => {
    d.wb.sheets[1].charts = { 'chart-right': { title: S('R'), kind: S('line'), c0: 2, r0: 2, c1: 3, r1: 3 } }
    d.wb.sheets[1].comment_replies = { 'reply-r': { parent_id: S('thread-left'), author: S('Rae'), body: S('across maps') } }
  })
  doc = A.merge(A.merge(doc, left), right)
  writeFileSync(file, A.save(doc))

  const chart = (id, title, kind, c0, r0, c1, r1) => ({ id, title, kind, c0, r0, c1, r1 })
  const expected = {
    names: ['Plan', 'Data', 'Sheet3'],
    active: 1,
    settings: { currency: 'EUR', date_format: 'Long', time_format: null },
    sheets: [
      {
        id: plan, name: 'Plan', color: 3,
        cells: [[0, 0, 'Region'], [1, 0, '12.5'], [2, 0, '=B1*2'], [1, 1, 'x']],
        formats: [[1, 0, 'currency:EUR'], [3, 0, 'date:Long'], [0, 1, 'percent'], [1, 1, 'currency:USD']],
        charts: [chart('c-a', '', 'column', 5, 5, 0, 0), chart('c-b', 'Sales', 'line', 2, 1, 4, 9)],
        comments: [
          { id: 't-0', author: 'Bob', body: 'Int resolved', c0: 0, r0: 0, c1: 2, r1: 2, resolved: false, replies: [] },
          {
            id: 't-1', author: 'Ann', body: 'Check', c0: 1, r0: 0, c1: 1, r1: 0, resolved: true,
            replies: [{ id: 'r-1', author: 'Bob', body: 'outer' }, { id: 'r-2', author: 'Cy', body: 'inner' }],
          },
        ],
      },
      {
        id: '0b5f3c1e-7d2a-4e6b-9c8f-1a2b3c4d5e6f', name: 'Data', color: null,
        cells: [[0, 0, '1'], [0, 1, '=A1+1']], formats: [],
        charts: [chart('chart-left', 'L', 'column', 0, 0, 1, 1), chart('chart-right', 'R', 'line', 2, 2, 3, 3)],
        comments: [{
          id: 'thread-left', author: 'Lee', body: 'left', c0: 0, r0: 0, c1: 0, r1: 0, resolved: false,
          replies: [{ id: 'reply-r', author: 'Rae', body: 'across maps' }],
        }],
      },
      { id: blank, name: '', color: 2, cells: [], formats: [], charts: [], comments: [] },
    ],
  }
  console.log(JSON.stringify(expected))
}

// A strict reader of the layout the program writes.
function read() {
  const doc = A.load(new Uint8Array(readFileSync(file)))
  const be = A.getBackend(doc)
  const all = (obj, key) => be.getAll(obj, key) || []
  const winner = (obj, key) => { const values = all(obj, key); return values.length ? values[values.length - 1] : null }
  const object = (obj, key, type) => { const v = winner(obj, key); return v && v[0] === type ? v[1] : null }
  const maps = (obj, key) => all(obj, key).filter(v => v[0] === 'map').map(v => v[1])
  const text = (obj, key, optional = false) => {
    const v = winner(obj, key)
    if (v === null && optional) return null
    if (!v || v[0] !== 'str') fail(`${obj}/${key} is not a scalar string: ${JSON.stringify(v)}`)
    return v[1]
  }
  const int = (obj, key, optional = false) => {
    const v = winner(obj, key)
    if (v === null && optional) return null
    if (!v || v[0] !== 'int') fail(`${obj}/${key} is not a signed integer: ${JSON.stringify(v)}`)
    return Number(v[1])
  }
  const bool = (obj, key) => {
    const v = winner(obj, key)
    if (!v || v[0] !== 'boolean') fail(`${obj}/${key} is not a boolean: ${JSON.stringify(v)}`)
    return v[1]
  }
  const byId = (a, b) => (Buffer.compare(Buffer.from(a.id), Buffer.from(b.id)))

  const wb = object('_root', 'wb', 'map') ?? fail('no "wb" map')
  const sheetsList = object(wb, 'sheets', 'list') ?? fail('no "sheets" list')
  const settings = object(wb, 'settings', 'map') ?? fail('no "settings" map')
  const out = { names: [], active: int(wb, 'active', true) ?? 0, sheets: [] }
  out.settings = {
    currency: text(settings, 'currency', true),
    date_format: text(settings, 'date_format', true),
    time_format: text(settings, 'time_format', true),
  }
  const count = be.length(sheetsList)
  for (let i = 0; i < count; i++) {
    const entry = winner(sheetsList, i)
    if (!entry || entry[0] !== 'map') fail(`sheet ${i} is not a map`)
    const sheet = entry[1]
    const name = text(sheet, 'name')
    out.names.push(name === '' ? `Sheet${i + 1}` : name)
    const cellsMap = object(sheet, 'cells', 'map') ?? fail(`sheet ${i} has no "cells" map`)
    const cells = []
    const formats = []
    for (const key of be.keys(cellsMap)) {
      if (!/^(0|[1-9][0-9]*),(0|[1-9][0-9]*)$/.test(key)) fail(`cell key ${key} is not canonical`)
      const [col, row] = key.split(',').map(Number)
      const cell = object(cellsMap, key, 'map') ?? fail(`cell ${key} is not a map`)
      const raw = text(cell, 'raw', true)
      const fmt = text(cell, 'fmt', true)
      if (raw === null && fmt === null) fail(`cell ${key} is empty`)
      if (raw) cells.push([col, row, raw])
      if (fmt !== null && fmt !== 'general') formats.push([col, row, fmt])
    }
    const rowMajor = (a, b) => a[1] - b[1] || a[0] - b[0]
    const charts = []
    for (const m of maps(sheet, 'charts')) {
      for (const id of be.keys(m)) {
        const c = object(m, id, 'map') ?? fail(`chart ${id} is not a map`)
        charts.push({ id, title: text(c, 'title'), kind: text(c, 'kind'), c0: int(c, 'c0'), r0: int(c, 'r0'), c1: int(c, 'c1'), r1: int(c, 'r1') })
      }
    }
    const threads = []
    for (const m of maps(sheet, 'comments')) {
      for (const id of be.keys(m)) {
        const t = object(m, id, 'map') ?? fail(`thread ${id} is not a map`)
        if (winner(t, 'replies') !== null) fail(`thread ${id} holds replies: the program writes them beside it`)
        threads.push({
          id, author: text(t, 'author'), body: text(t, 'body'), c0: int(t, 'c0'), r0: int(t, 'r0'),
          c1: int(t, 'c1'), r1: int(t, 'r1'), resolved: bool(t, 'resolved'), replies: [],
        })
      }
    }
    for (const m of maps(sheet, 'comment_replies')) {
      for (const id of be.keys(m)) {
        const r = object(m, id, 'map') ?? fail(`reply ${id} is not a map`)
        const parent = threads.find(t => t.id === text(r, 'parent_id'))
        if (parent) parent.replies.push({ id, author: text(r, 'author'), body: text(r, 'body') })
      }
    }
    for (const t of threads) t.replies.sort(byId)
    out.sheets.push({
      id: text(sheet, 'resource_id'), name, color: int(sheet, 'color', true),
      cells: cells.sort(rowMajor), formats: formats.sort(rowMajor),
      charts: charts.sort(byId), comments: threads.sort(byId),
    })
  }
  console.log(JSON.stringify(out))
}

if (command === 'write' && file) write()
else if (command === 'read' && file) read()
else fail('usage: node doc_schema.mjs write|read FILE')

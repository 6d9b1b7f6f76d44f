// op_ceiling.mjs — a workbook whose op counter has nearly reached its 32-bit
// limit, so that only a couple more ops can ever be written into it.
//
// usage: node op_ceiling.mjs OUTFILE
//
// The workbook has the program's layout: one sheet (identity
// 6f1c2a3b-0d4e-4f50-8a61-000000000001, name "Plan") with the cells A1:A3
// holding "1", "2" and "3", and its empty chart and comment containers. A
// second actor then puts "wb"/"settings"/"currency" = "EUR" in one change
// whose op has the counter 2^32 - 3: the next local change may use the
// counters 2^32 - 2 and 2^32 - 1, and the store refuses a third op.
// Fixed actors and times make the bytes the same on every run.
import * as A from '@automerge/automerge'
import { writeFileSync } from 'node:fs'

const [out] = process.argv.slice(2)
if (!out) {
  console.error('usage: node op_ceiling.mjs OUTFILE')
  process.exit(2)
}
const S = s => new A.ImmutableString(s)

let settings
let doc = A.change(A.init({ actor: 'aa'.repeat(16) }), { time: 0 }, d => {
  d.wb = { sheets: [], settings: {} }
  d.wb.sheets.push({
    resource_id: S('6f1c2a3b-0d4e-4f50-8a61-000000000001'),
    name: S('Plan'),
    cells: { '0,0': { raw: S('1') }, '0,1': { raw: S('2') }, '0,2': { raw: S('3') } },
    charts: {},
    comments: {},
    comment_replies: {},
  })
  settings = A.getObjectId(d.wb.settings)
})

const ceiling = 2 ** 32 - 3
const change = A.encodeChange({
  actor: 'bb'.repeat(16),
  seq: 1,
  startOp: ceiling,
  time: 0,
  message: null,
  deps: A.getHeads(doc),
  ops: [{ action: 'set', obj: settings, key: 'currency', value: 'EUR', pred: [] }],
})
;[doc] = A.applyChanges(doc, [change])
if (A.toJS(doc).wb.settings.currency.toString() !== 'EUR') {
  console.error('op_ceiling.mjs: the high-counter change was not applied')
  process.exit(1)
}
writeFileSync(out, A.save(doc))

// replay.mjs — edit scripts replayed on the package, for our store to replay
// with the same actors, times and messages (doc_write replay NAME) and
// compare: same heads (so byte-identical changes) and the same tree.
//
// usage: node replay.mjs OUTDIR      writes OUTDIR/NAME.automerge per script
//
//   counter-put                 a put of a counter's current value (after
//                               increments) makes no op; another value does
//   counter-merge-{int,counter}-wins-{a,b}
//                               one side puts a number, the other a counter
//                               at one key; merged (into a, or into b), then
//                               an increment names both values
//   messages                    an empty message, none, empty changes with
//                               and without one
//
// Each script is written with the package's document handle (getBackend),
// whose calls match our store's one for one.
import * as A from '@automerge/automerge'
import { writeFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'

const OUT = process.argv[2]
mkdirSync(OUT, { recursive: true })
const AA = 'aa'.repeat(16)
const BB = 'bb'.repeat(16)
const handle = actor => A.getBackend(A.init({ actor }))

const scripts = {
  'counter-put': () => {
    const h = handle(AA)
    h.put('_root', 'c', 5, 'counter'); h.commit(null, 1)
    h.increment('_root', 'c', 3); h.commit(null, 2)
    h.put('_root', 'c', 8, 'counter'); h.commit(null, 3) // the current value: no op, no change
    h.put('_root', 'c', 5, 'counter'); h.commit(null, 4)
    return h
  },
  messages: () => {
    const h = handle(AA)
    h.put('_root', 'x', 1, 'int'); h.commit('', 1)
    h.emptyChange(null, 2)
    h.emptyChange('', 3)
    h.put('_root', 'y', 2, 'int'); h.commit('m', 4)
    h.emptyChange('e', 5)
    return h
  },
}

// a writes `first` at k, b (a fork) writes `second`; merged into `into`,
// which then increments k by 2.
function conflict(first, second, into) {
  const a = handle(AA)
  a.put('_root', 'k', 0, 'int'); a.commit(null, 1)
  const b = a.fork(BB)
  a.put('_root', 'k', ...first); a.commit(null, 2)
  b.put('_root', 'k', ...second); b.commit(null, 3)
  const [target, other] = into === 'a' ? [a, b] : [b, a]
  target.merge(other)
  target.increment('_root', 'k', 2); target.commit(null, 4)
  return target
}
for (const into of ['a', 'b']) {
  // b's op wins (bb > aa): a counter in the first pair, a number in the second.
  scripts[`counter-merge-counter-wins-${into}`] = () => conflict([7, 'int'], [1, 'counter'], into)
  scripts[`counter-merge-int-wins-${into}`] = () => conflict([1, 'counter'], [7, 'int'], into)
}

for (const [name, script] of Object.entries(scripts)) {
  writeFileSync(join(OUT, name + '.automerge'), script().save())
}
console.log(Object.keys(scripts).join('\n'))

// package_load.mjs — the npm package's side of BM_LoadFixture: loads each
// file with the package's document handle (the low-level API the anchors
// time), one warm-up and five timed loads in one process, and prints the
// median wall time and the median processor time of the whole process (every
// thread), plus the first load and the peak resident memory of a process
// that loads the file once (run with --once).
//
// usage: node --expose-gc package_load.mjs [--once] FILE...
// The package comes from tests/interop/node_modules (npm ci there).
import { createRequire } from 'node:module'
import { readFileSync } from 'node:fs'

const require = createRequire(import.meta.url)
// The wasm-bindgen module the package's node entry point loads itself, as
// the anchors' run.mjs calls it: load() there builds no JavaScript objects.
const api = require(new URL(
  '../../tests/interop/node_modules/@automerge/automerge/dist/mjs/wasm_bindgen_output/nodejs/automerge_wasm.cjs',
  import.meta.url).pathname)
const args = process.argv.slice(2)
const once = args.includes('--once')
for (const file of args.filter(a => !a.startsWith('--'))) {
  const bytes = new Uint8Array(readFileSync(file))
  const times = []
  const cpu = []
  for (let run = once ? 1 : 0; run <= (once ? 1 : 5); run++) {
    globalThis.gc?.()
    const c0 = process.cpuUsage()
    const t0 = performance.now()
    const handle = api.load(bytes, {})
    const ms = performance.now() - t0
    const used = process.cpuUsage(c0)
    handle.free()
    if (run > 0) {
      times.push(ms)
      cpu.push((used.user + used.system) / 1000)
    }
  }
  times.sort((a, b) => a - b)
  cpu.sort((a, b) => a - b)
  console.log(JSON.stringify({
    file,
    median_ms: Math.round(times[Math.floor(times.length / 2)] * 10) / 10,
    median_cpu_ms: Math.round(cpu[Math.floor(cpu.length / 2)] * 10) / 10,
    peak_rss_mib: Math.round(process.resourceUsage().maxRSS / 1024),
  }))
}

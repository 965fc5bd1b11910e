'use strict';
// Times writes as the user makes them in the real program window, from the
// action to the next painted frame once everything shows the result: a quick
// stock adjustment (editor figures, its list row, the status counts), a
// saved item, and a delivery of 10 lines, each at every size given (by
// default 1,000 and 100,000 items) in one run, with the ratio of the largest
// size to the smallest. Beside them, at each size: program start to the
// first drawn rows, and the peak memory (VmHWM) of the web process.
//   node writes-bench.js ITEMS [ITEMS...]
// Run through bench/page/run with BENCH=writes, which supplies Xvfb, a
// session bus and the build. REPEATS sets the runs of each write (and the
// starts timed, STARTS, default 3).

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ORIGIN, launch, makeHome, processesOf, waitFor } = require('../../tests/e2e/lib/app');
const { median, seed } = require('./seed');

const REPEATS = Number(process.env.REPEATS || 7);
const STARTS = Number(process.env.STARTS || 3);
const RESULTS_DIR = path.resolve(__dirname, '..', 'results');

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function programStartMs(home) {
  const line = processesOf(home).find((p) => p.includes('/corvantis-inventory-automation '));
  if (!line) throw new Error('the program is not running');
  const stat = fs.readFileSync(`/proc/${line.split(' ')[0]}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptimeMs = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  return Date.now() - uptimeMs + (startTicks / CLOCK_TICKS) * 1000;
}

// The peak resident memory of the program's web process, in MiB.
function webProcessPeakMiB(home) {
  const line = processesOf(home).find((p) => p.includes('WebKitWebProcess'));
  if (!line) return null;
  const status = fs.readFileSync(`/proc/${line.split(' ')[0]}/status`, 'utf8');
  const kb = Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
  return kb / 1024;
}

// Runs the write body(args) in the page and answers the ms from its start to
// the end of the script with layout, and to the next painted frame.
function timed(app, body, ...args) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async () => {
       const t0 = performance.now();
       await (${body}).apply(null, args);
       document.body.getBoundingClientRect();
       document.getElementById('itemList').scrollHeight;
       const t1 = performance.now();
       requestAnimationFrame(() => requestAnimationFrame(() => done([t1 - t0, performance.now() - t0])));
     })().catch((e) => done(['error', String(e && e.stack || e)]));`,
    ...args,
  );
}

// What the page shows of item id: its quantity in the editor's figures and
// in its list row, and the three status counts; next to the store's answer.
async function shown(app, id) {
  return app.script((itemId) => {
    const row = document.querySelector(`#itemList .item[data-id="${itemId}"] .qty-badge`);
    const onHand = document.querySelector('#mainArea .stat-row .stat__n');
    return {
      row: row ? row.textContent : null,
      editor: onHand ? onHand.textContent : null,
      counts: ['cAll', 'cLow', 'cOut'].map((c) => document.getElementById(c).textContent),
    };
  }, id);
}

// The store's answer for the same, read in the page through the bridge (a
// whole list through WebDriver would take seconds at 100,000 items).
function storeCounts(app, id) {
  return app.asyncScript(
    `const [itemId, done] = arguments;
     window.corvantisBridge.invoke('list_items').then((list) => {
       const status = (it) => (it.quantity <= 0 ? 'out' : it.low_stock > 0 && it.quantity <= it.low_stock ? 'low' : 'ok');
       const it = list.find((x) => x.id === itemId);
       done({
         quantity: String(it.quantity),
         counts: [list.length, list.filter((x) => status(x) === 'low').length, list.filter((x) => status(x) === 'out').length].map(String),
       });
     });`,
    id,
  );
}

async function measure(count) {
  const home = makeHome(`bench-writes-${count}`);
  const first = await launch({ home });
  await first.quit();
  seed(home.dbPath, count);

  const results = { items: count, program_start_to_rows_ms: [], page_load_to_rows_ms: [] };
  let app;
  for (let s = 0; s < STARTS; s++) {
    if (app) await app.quit();
    app = await launch({ home });
    const [seenAt, seenAtEpoch] = await waitFor(
      () =>
        app.script(() =>
          document.querySelector('#itemList .item') ? [performance.now(), performance.timeOrigin + performance.now()] : null,
        ),
      { timeout: 60000, interval: 5, what: 'the first drawn rows' },
    );
    results.program_start_to_rows_ms.push(seenAtEpoch - programStartMs(app.home));
    results.page_load_to_rows_ms.push(seenAt);
  }
  try {
    await app.asyncScript(
      `const done = arguments[0];
       Promise.all(['state.js', 'views/item-list.js', 'views/item-editor.js', 'views/receive.js']
         .map((f) => import('${ORIGIN}/' + f)))
         .then((ms) => { window.__page = Object.assign({}, ...ms); done(); });`,
    );
    // An item whose row is in view at the top of the list, and ten others.
    const ids = await app.script(() => window.__page.state.items.slice(2, 13).map((it) => it.id));
    const [id] = ids;
    await app.script((itemId) => window.__page.loadItem(itemId), id);
    await waitFor(() => app.script(() => document.getElementById('fAdjQty') !== null), { what: 'the editor' });

    const steps = { quick_adjustment: [], save_item: [], delivery_10_lines: [] };
    const mismatches = [];
    for (let r = 0; r < REPEATS; r++) {
      steps.quick_adjustment.push(
        await timed(app, `async () => { document.getElementById('fAdjQty').value = '1'; await __page.quickAdjust(1); }`),
      );
      const seen = await shown(app, id);
      const store = await storeCounts(app, id);
      if (seen.row !== store.quantity || seen.editor !== store.quantity || String(seen.counts) !== String(store.counts)) {
        mismatches.push({ after: `adjustment ${r}`, seen, store });
      }
      steps.save_item.push(
        await timed(app, `async (r) => { document.getElementById('fSup').value = 'Supplier run ' + r; await __page.saveItem(); }`, r),
      );
      await app.script(() => window.__page.openReceiveModal());
      steps.delivery_10_lines.push(
        await timed(
          app,
          `async (lineIds) => {
             for (const lineId of lineIds) __page.state.recvDraft.set(lineId, { qty: '2', cost: '', bad: {} });
             await __page.submitReceive();
           }`,
          ids.slice(0, 10),
        ),
      );
    }
    results.mismatches = mismatches;
    results.web_process_peak_mib = webProcessPeakMiB(app.home);
    for (const [name, samples] of Object.entries(steps)) {
      const bad = samples.find((x) => x[0] === 'error');
      if (bad) throw new Error(`${name}: ${bad[1]}`);
      results[name] = {
        script_and_layout_ms: median(samples.map((x) => x[0])),
        to_next_frame_ms: median(samples.map((x) => x[1])),
        samples: samples.map((x) => Math.round(x[1])),
      };
    }
  } finally {
    await app.quit();
    home.remove();
  }
  for (const key of ['program_start_to_rows_ms', 'page_load_to_rows_ms']) {
    results[key] = { median: median(results[key]), samples: results[key].map(Math.round) };
  }
  return results;
}

const STEPS = ['quick_adjustment', 'save_item', 'delivery_10_lines'];

function print(all) {
  for (const r of all) {
    console.log(`\n${r.items} items`);
    console.log(`  program start to first drawn rows: ${r.program_start_to_rows_ms.median.toFixed(0)} ms median of ${STARTS} (${r.program_start_to_rows_ms.samples.join(', ')})`);
    console.log(`  page load to first drawn rows:     ${r.page_load_to_rows_ms.median.toFixed(0)} ms median`);
    console.log(`  web process peak memory (VmHWM):   ${r.web_process_peak_mib === null ? '?' : r.web_process_peak_mib.toFixed(0) + ' MiB'}`);
    console.log('  write                 script+layout   to next frame (median)   samples');
    for (const name of STEPS) {
      const s = r[name];
      console.log(`  ${name.padEnd(20)} ${s.script_and_layout_ms.toFixed(1).padStart(10)} ${s.to_next_frame_ms.toFixed(1).padStart(16)}          ${s.samples.join(', ')}`);
    }
    console.log(`  shown against the store after each adjustment: ${r.mismatches.length ? JSON.stringify(r.mismatches) : 'equal every time'}`);
  }
  if (all.length > 1) {
    const small = all[0];
    const large = all[all.length - 1];
    console.log(`\nratio ${large.items} / ${small.items} items (to next frame)`);
    for (const name of STEPS) {
      console.log(`  ${name.padEnd(20)} ${(large[name].to_next_frame_ms / small[name].to_next_frame_ms).toFixed(2)}`);
    }
  }
}

(async () => {
  const sizes = process.argv.slice(2).map(Number);
  if (!sizes.length) throw new Error('usage: writes-bench.js ITEMS [ITEMS...]');
  sizes.sort((a, b) => a - b);
  const all = [];
  for (const count of sizes) all.push(await measure(count));
  print(all);
  fs.mkdirSync(RESULTS_DIR, { recursive: true });
  const out = path.join(RESULTS_DIR, `writes-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(out, JSON.stringify(all, null, 2));
  console.log(`\nresults: ${out}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

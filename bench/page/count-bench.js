'use strict';
// Times a scan in the stock count view of the real program window: from the
// Enter of a scan to the next painted frame with the scanned item's line on
// top of the counted lines.
//   node count-bench.js ITEMS [ITEMS...]
// Run through bench/page/run with BENCH=count, which supplies Xvfb, a session
// bus and the build. Each size is timed twice: with no line counted yet, and
// in the middle of a count with half the items counted. Half the scans are
// of items not counted yet (their line is new and the not-counted list
// shrinks), half of items already counted.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('../../tests/e2e/node_modules/selenium-webdriver');
const { launch, makeHome, waitFor } = require('../../tests/e2e/lib/app');
const { median, seed } = require('./seed');

const SCANS = Number(process.env.SCANS || 40);
const RESULTS_DIR = path.resolve(__dirname, '..', 'results');

// Half the items counted already, written straight into the draft.
function halfCounted(dbPath, count) {
  execFileSync('sqlite3', [
    dbPath,
    `DELETE FROM count_draft_line; DELETE FROM count_draft;
     INSERT INTO count_draft (id) VALUES (1);
     INSERT INTO count_draft_line (item_id, counted)
       SELECT id, quantity + 1 FROM inventory WHERE id % 2 = 0 AND id <= ${count};`,
  ]);
}

// In the page: the time from the Enter keydown of the next scan to the
// second animation frame after it, taken once the item's line is drawn on
// top. The listener runs before the view's own, in the capture phase.
function armTiming() {
  const field = document.getElementById('countScan');
  window.__scanTime = null;
  const onKey = (e) => {
      if (e.key !== 'Enter') return;
      field.removeEventListener('keydown', onKey, true);
      const t0 = performance.now();
      const sku = field.value.trim();
      // The view's own handler sits on the field; this one, on the document,
      // runs after it.
      let handled = 0;
      document.addEventListener('keydown', () => (handled = performance.now() - t0), { once: true });
      const check = () => {
        const top = document.querySelector('#countLines .count-row');
        const meta = top && top.querySelector('.count-row__meta');
        if (meta && meta.textContent === sku && top.classList.contains('count-row--hit')) {
          window.__scanTime = [performance.now() - t0, handled];
        } else {
          window.__scanTime = ['not drawn', meta ? meta.textContent : null];
        }
      };
      requestAnimationFrame(() => requestAnimationFrame(check));
  };
  field.addEventListener('keydown', onKey, true);
}

async function timeScans(app, count) {
  const field = await app.webdriver.findElement({ id: 'countScan' });
  const samples = [];
  for (let i = 0; i < SCANS; i++) {
    // Odd ids: not counted yet in the half-counted draft; the same few again
    // and again: already counted.
    const id = i % 2 === 0 ? 2 * i + 1 : 2 * ((i % 5) + 1) + 1;
    const sku = `SKU-${String(Math.min(id, count)).padStart(6, '0')}`;
    await app.script(armTiming);
    await field.sendKeys(sku, Key.ENTER);
    const t = await waitFor(() => app.script(() => window.__scanTime), { what: 'the scan timing' });
    if (typeof t[0] !== 'number') throw new Error(`scan of ${sku}: ${JSON.stringify(t)}`);
    samples.push(t);
  }
  const drawn = samples.map((t) => t[0]);
  const handled = samples.map((t) => t[1]);
  return {
    median_ms: median(drawn),
    max_ms: Math.max(...drawn),
    handler_median_ms: median(handled),
    scans: samples.length,
  };
}

async function openCount(app) {
  await app.webdriver.findElement({ css: '.topbar-actions [data-action="showCount"]' }).click();
  await waitFor(() => app.script(() => !!document.querySelector('#countRest .count-row')), {
    timeout: 60000,
    what: 'the count view',
  });
}

async function measure(count) {
  const home = makeHome(`count-bench-${count}`);
  const first = await launch({ home });
  await first.quit();
  seed(home.dbPath, count);
  const results = { items: count };
  try {
    for (const [name, prepare] of [
      ['empty_draft', () => {}],
      ['half_counted', () => halfCounted(home.dbPath, count)],
    ]) {
      prepare();
      const app = await launch({ home });
      try {
        await waitFor(() => app.script(() => !!document.querySelector('#itemList .item')), {
          timeout: 60000,
          what: 'the rendered list',
        });
        await openCount(app);
        const linesBefore = (await app.ok('get_count')).lines.length;
        results[name] = { ...(await timeScans(app, count)), lines_before: linesBefore };
      } finally {
        await app.quit();
      }
    }
  } finally {
    home.remove();
  }
  return results;
}

(async () => {
  const sizes = process.argv.slice(2).map(Number);
  if (!sizes.length) throw new Error('usage: count-bench.js ITEMS [ITEMS...]');
  const all = [];
  for (const count of sizes) {
    const r = await measure(count);
    console.log(`\n${count} items: scan (Enter) to its line drawn on top, next painted frame`);
    for (const name of ['empty_draft', 'half_counted']) {
      const s = r[name];
      console.log(
        `  ${name.padEnd(13)} median ${s.median_ms.toFixed(1).padStart(6)} ms   ` +
          `max ${s.max_ms.toFixed(1).padStart(6)} ms   handler median ${s.handler_median_ms
            .toFixed(1)
            .padStart(5)} ms   (${s.scans} scans, ${s.lines_before} lines before)`,
      );
    }
    all.push(r);
  }
  fs.mkdirSync(RESULTS_DIR, { recursive: true });
  const out = path.join(RESULTS_DIR, `count-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(out, JSON.stringify(all, null, 2));
  console.log(`\nresults: ${out}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

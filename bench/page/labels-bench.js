'use strict';
// Times "Labels for this list…" in the real program window: from the click
// to the first painted frame with the labels dialog open, every item of the
// list a row in it. Every item has two barcodes, a piece's and a case's of
// 24, so each row offers its codes to choose from, read with get_barcodes
// for the whole list at once. NO_CODES=1 leaves the barcodes out, for the
// dialog's own cost beside it.
//   node labels-bench.js ITEMS [ITEMS...]
// Run through bench/page/run with BENCH=labels, which supplies Xvfb, a
// session bus and the build.

const fs = require('node:fs');
const path = require('node:path');
const { launch, makeHome, waitFor } = require('../../tests/e2e/lib/app');
const { median, seed, withBarcodes } = require('./seed');

const REPEATS = Number(process.env.REPEATS || 7);
const RESULTS_DIR = path.resolve(__dirname, '..', 'results');

// One opening of the dialog, in the page: the click, then the dialog open
// with every row drawn, then a frame painted (an animation frame, then a
// task, which runs once that frame is painted). Closes it again.
function openOnce(app) {
  return app.asyncScript((done) => {
    const modal = document.getElementById('labelsModal');
    const start = performance.now();
    document.querySelector('[data-action="openListLabels"]').click();
    const wait = () => {
      if (!modal.classList.contains('open')) {
        setTimeout(wait, 1);
        return;
      }
      requestAnimationFrame(() =>
        setTimeout(() => {
          const painted = performance.now() - start;
          const rows = document.querySelectorAll('#labelsList .labels-row').length;
          const choices = document.querySelectorAll('#labelsList select').length;
          modal.querySelector('[data-action="closeLabels"]').click();
          done({ painted, rows, choices });
        }, 0),
      );
    };
    wait();
  });
}

async function measure(count) {
  const home = makeHome(`labels-bench-${count}`);
  const first = await launch({ home });
  await first.quit();
  seed(home.dbPath, count);
  if (!process.env.NO_CODES) withBarcodes(home.dbPath, count);
  try {
    const app = await launch({ home });
    try {
      await waitFor(() => app.script(() => !!document.querySelector('#itemList .item')), {
        timeout: 60000,
        what: 'the rendered list',
      });
      await waitFor(async () => (await app.inPage('state.js', (m) => m.state.items.length)) === count, {
        timeout: 120000,
        what: 'the whole list',
      });
      const times = [];
      for (let i = 0; i < REPEATS; i++) {
        const once = await openOnce(app);
        if (once.rows !== count || once.choices !== (process.env.NO_CODES ? 0 : count)) {
          throw new Error(`the dialog showed ${once.rows} rows, ${once.choices} with a choice, of ${count}`);
        }
        times.push(once.painted);
        await waitFor(() => app.script(() => !document.getElementById('labelsModal').classList.contains('open')), {
          what: 'the dialog closed',
        });
      }
      return { items: count, painted_ms: { median: median(times), max: Math.max(...times), runs: times } };
    } finally {
      await app.quit();
    }
  } finally {
    home.remove();
  }
}

(async () => {
  const sizes = process.argv.slice(2).map(Number);
  if (!sizes.length) throw new Error('usage: labels-bench.js ITEMS [ITEMS...]');
  const all = [];
  for (const count of sizes) {
    const r = await measure(count);
    console.log(
      `${count} items, two barcodes each: Labels for this list… to the dialog painted, ` +
        `median ${r.painted_ms.median.toFixed(0)} ms, max ${r.painted_ms.max.toFixed(0)} ms (${REPEATS} runs)`,
    );
    all.push(r);
  }
  fs.mkdirSync(RESULTS_DIR, { recursive: true });
  const out = path.join(RESULTS_DIR, `labels-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(out, JSON.stringify(all, null, 2));
  console.log(`results: ${out}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

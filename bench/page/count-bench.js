'use strict';
// Times a scan in the stock count view of the real program window: from the
// Enter of a scan to the first painted frame with the scanned item's line on
// top of the counted lines. Beside it, what a change of one text costs to
// paint at the same moment, since the machine's load moves every figure.
//   node count-bench.js ITEMS [ITEMS...]
// Run through bench/page/run with BENCH=count, which supplies Xvfb, a session
// bus and the build. Each size is timed with no line counted yet and in the
// middle of a count with half the items counted, and each of those with the
// keys of a scan arriving in two ways (see timeScans), and with a case's
// barcode scanned in place of the SKU: every item has two barcodes, a
// piece's and a case's of 24, so the page asks the store (find_code) among
// twice as many codes as items before it counts. Half the scans are of
// items not counted yet (their line is new and the not-counted list
// shrinks), half of items already counted.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('../../tests/e2e/node_modules/selenium-webdriver');
const { launch, makeHome, waitFor } = require('../../tests/e2e/lib/app');
const { median, seed, withBarcodes } = require('./seed');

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

// The case's barcode of item id, as withBarcodes writes it.
const caseCode = (id) => `120${String(id).padStart(11, '0')}`;

// In the page, from the Enter keydown of the next scan: the end of the
// view's handler; the first painted frame, when the item's line must be on
// top (an animation frame, then a task, which runs once that frame is
// painted); and the second frame, by which the list of the rest has
// followed too. The listener runs before the view's own, in the capture
// phase; the one on the document runs after it.
// A barcode's line waits for the store's answer: with expect (the item's
// SKU) the frames are watched until its line is on top with "+24" (the
// text is emptied first, so a line on top already must be drawn again).
function armTiming(expect) {
  const field = document.getElementById('countScan');
  window.__scanTime = null;
  if (expect) {
    const added = document.querySelector('#countLines .count-row__added');
    if (added) added.textContent = '';
  }
  const onKey = (e) => {
    if (e.key !== 'Enter') return;
    field.removeEventListener('keydown', onKey, true);
    const t0 = performance.now();
    const sku = expect || field.value.trim();
    const times = {};
    if (expect) {
      const shown = () => {
        const top = document.querySelector('#countLines .count-row');
        return (
          top &&
          top.querySelector('.count-row__meta').textContent === sku &&
          top.querySelector('.count-row__added').textContent === '+24'
        );
      };
      const look = () =>
        requestAnimationFrame(() =>
          setTimeout(() => {
            if (!shown()) {
              if (performance.now() - t0 > 3000) {
                const top = document.querySelector('#countLines .count-row');
                const said = document.getElementById('countMessage').textContent;
                window.__scanTime = { error: `not drawn in 3 s: ${said} ${top ? top.outerHTML : ''}` };
              }
              else look();
              return;
            }
            times.handled = null;
            times.painted = performance.now() - t0;
            requestAnimationFrame(() => {
              times.settled = performance.now() - t0;
              window.__scanTime = times;
            });
          }),
        );
      look();
      return;
    }
    document.addEventListener('keydown', () => (times.handled = performance.now() - t0), {
      once: true,
    });
    requestAnimationFrame(() => {
      setTimeout(() => {
        const top = document.querySelector('#countLines .count-row');
        const meta = top && top.querySelector('.count-row__meta');
        if (!meta || meta.textContent !== sku || !top.classList.contains('count-row--hit')) {
          window.__scanTime = { error: `not drawn: ${meta ? meta.textContent : null}` };
          return;
        }
        times.painted = performance.now() - t0;
      });
      requestAnimationFrame(() => {
        times.settled = performance.now() - t0;
        if (!window.__scanTime) window.__scanTime = times;
      });
    });
  };
  field.addEventListener('keydown', onKey, true);
}

// The same clock for a change of one figure's text: what any change costs
// to paint on this machine at this moment.
function timeTrivialChange(done) {
  const figure = document.querySelector('#countTotals .stat__l');
  requestAnimationFrame(() =>
    setTimeout(() => {
      const t0 = performance.now();
      figure.textContent = figure.textContent === 'Lines counted' ? 'Lines counted ' : 'Lines counted';
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0)));
    }),
  );
}

const summary = (xs) => ({ median: median(xs), max: Math.max(...xs) });

// Three ways a scan's keys arrive. "keyed": the code's characters, then,
// once the page has painted them, Enter, so the time is the scan's own.
// "burst": characters and Enter in one go, as a scanner sends them; then
// the frames that draw the typed characters are still on their way when
// Enter comes, and they are counted too. "case": a burst of the item's
// case barcode in place of its SKU.
async function timeScans(app, count, mode) {
  const field = await app.webdriver.findElement({ id: 'countScan' });
  const samples = [];
  const trivial = [];
  for (let i = 0; i < SCANS; i++) {
    // Odd ids: not counted yet in the half-counted draft; the same few again
    // and again: already counted.
    const id = i % 2 === 0 ? 2 * i + 1 : 2 * ((i % 5) + 1) + 1;
    const sku = `SKU-${String(Math.min(id, count)).padStart(6, '0')}`;
    await app.script(armTiming, mode === 'case' ? sku : null);
    if (mode === 'case') {
      await field.sendKeys(caseCode(Math.min(id, count)), Key.ENTER);
    } else if (mode === 'burst') {
      await field.sendKeys(sku, Key.ENTER);
    } else {
      await field.sendKeys(sku);
      await app.asyncScript((done) =>
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done))),
      );
      await field.sendKeys(Key.ENTER);
    }
    const t = await waitFor(() => app.script(() => window.__scanTime), { what: 'the scan timing' });
    if (t.error || typeof t.painted !== 'number') throw new Error(`scan of ${sku}: ${JSON.stringify(t)}`);
    samples.push(t);
    trivial.push(await app.asyncScript(timeTrivialChange));
  }
  return {
    handled_ms: mode === 'case' ? null : summary(samples.map((t) => t.handled)),
    painted_ms: summary(samples.map((t) => t.painted)),
    settled_ms: summary(samples.map((t) => t.settled)),
    trivial_change_painted_ms: summary(trivial),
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
  withBarcodes(home.dbPath, count);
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
        for (const mode of ['keyed', 'burst', 'case']) {
          results[`${name}_${mode}`] = { ...(await timeScans(app, count, mode)), lines_before: linesBefore };
        }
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
    console.log(`\n${count} items: from a scan's Enter, median / max in ms`);
    console.log(
      '  draft, keys            handler         line painted     rest followed    (any change painted)',
    );
    const f = (x) => `${x.median.toFixed(1).padStart(6)} / ${x.max.toFixed(1).padStart(6)}`;
    for (const name of ['empty_draft', 'half_counted']) {
      for (const mode of ['keyed', 'burst', 'case']) {
        const s = r[`${name}_${mode}`];
        const handled = s.handled_ms ? f(s.handled_ms) : '        (store)';
        console.log(
          `  ${(name + ', ' + mode).padEnd(20)} ${handled}  ${f(s.painted_ms)}  ${f(s.settled_ms)}  ` +
            `(${f(s.trivial_change_painted_ms)})   ${s.scans} scans, ${s.lines_before} lines before`,
        );
      }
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

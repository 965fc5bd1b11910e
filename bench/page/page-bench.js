'use strict';
// Times the page in the real program window at a given store size:
//   node page-bench.js ITEMS [ITEMS...]
// Run through bench/page/run, which supplies Xvfb, a session bus and the build.
// The store is filled directly with the sqlite3 tool before the timed start,
// so only the page and the commands it calls are measured.

const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('../../tests/e2e/node_modules/selenium-webdriver');
const { execFileSync } = require('node:child_process');
const { ORIGIN, launch, makeHome, processesOf, waitFor } = require('../../tests/e2e/lib/app');
const { median, seed } = require('./seed');

const REPEATS = Number(process.env.REPEATS || 7);
const RESULTS_DIR = path.resolve(__dirname, '..', 'results');

// Forces style and layout of the whole page, so a timing includes them.
function layoutNow() {
  return document.body.getBoundingClientRect().height + document.getElementById('itemList').scrollHeight;
}

// Each step runs in the page and answers [ms to script end with layout, ms to the next painted frame].
function inPage(app, body, ...args) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const layoutNow = ${layoutNow.toString()};
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async () => {
       const t0 = performance.now();
       await (${body}).apply(null, args);
       layoutNow();
       const t1 = performance.now();
       requestAnimationFrame(() => requestAnimationFrame(() => done([t1 - t0, performance.now() - t0])));
     })().catch((e) => done(['error', String(e)]));`,
    ...args,
  );
}

// One real keystroke into the search field: timed in the page from the start
// of the input event to the end of its handling (layout included), and to the
// next painted frame.
async function keystroke(app, field, key) {
  await app.script(() => {
    const input = document.getElementById('searchInput');
    window.__keyTimes = null;
    const start = () => {
      const t0 = performance.now();
      const finish = () => {
        layoutNowForKey();
        const t1 = performance.now();
        requestAnimationFrame(() =>
          requestAnimationFrame(() => (window.__keyTimes = [t1 - t0, performance.now() - t0])),
        );
      };
      window.addEventListener('input', finish, { once: true });
    };
    window.layoutNowForKey = () => document.getElementById('itemList').scrollHeight;
    document.addEventListener('input', start, { once: true, capture: true });
    input.focus();
  });
  await field.sendKeys(key);
  return waitFor(() => app.script(() => window.__keyTimes), { what: 'the keystroke timing' });
}

// When the program's process (not WebKitWebDriver, which starts it) began,
// on the Date.now() clock: its start time in clock ticks since boot, from
// /proc, placed on the wall clock through /proc/uptime (10 ms steps).
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
function programStartMs(home) {
  const line = processesOf(home).find((p) => p.includes('/corvantis-inventory-automation '));
  if (!line) throw new Error('the program is not running');
  const stat = fs.readFileSync(`/proc/${line.split(' ')[0]}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptimeMs = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  return Date.now() - uptimeMs + (startTicks / CLOCK_TICKS) * 1000;
}

async function measure(count) {
  const home = makeHome(`bench-${count}`);
  // A first start creates the store; then it is filled and the program started again.
  const first = await launch({ home });
  await first.quit();
  seed(home.dbPath, count);

  const results = { items: count, start_to_list_wall_ms: [], program_start_to_list_ms: [], page_load_to_list_ms: [] };
  // REPEATS starts; the timed steps run in the last one.
  let app;
  for (let s = 0; s < REPEATS; s++) {
    if (app) await app.quit();
    const wallStart = Date.now();
    app = await launch({ home });
    const [seenAt, seenAtEpoch] = await waitFor(
      () =>
        app.script(() =>
          document.querySelector('#itemList .item') ? [performance.now(), performance.timeOrigin + performance.now()] : null,
        ),
      { timeout: 60000, interval: 5, what: 'the rendered list' },
    );
    results.start_to_list_wall_ms.push(Date.now() - wallStart);
    results.program_start_to_list_ms.push(seenAtEpoch - programStartMs(app.home));
    results.page_load_to_list_ms.push(seenAt);
  }
  for (const key of ['start_to_list_wall_ms', 'program_start_to_list_ms', 'page_load_to_list_ms']) {
    results[key] = { median: median(results[key]), samples: results[key] };
  }
  try {
    results.drawn_rows = await app.script(() => document.querySelectorAll('#itemList .item').length);

    const steps = {
      list_items_call: [],
      list_reload: [],
      sidebar_render: [],
      search_keystroke: [],
      open_item: [],
      report: [],
      receive_dialog_open: [],
      sidebar_scroll: [],
    };
    // The page's functions live in its modules; gather the ones timed here
    // before any timing, so no step includes loading a module.
    await app.asyncScript(
      `const done = arguments[0];
       Promise.all(['views/item-list.js', 'views/item-editor.js', 'views/report.js', 'views/receive/receive.js']
         .map((f) => import('${ORIGIN}/' + f)))
         .then((ms) => { window.__page = Object.assign({}, ...ms); done(); });`,
    );
    const field = await app.webdriver.findElement({ id: 'searchInput' });
    const midId = Math.ceil(count / 2);
    for (let r = 0; r < REPEATS; r++) {
      steps.list_items_call.push(await inPage(app, 'async () => DB.listItems()'));
      steps.list_reload.push(await inPage(app, 'async () => __page.loadList()'));
      steps.sidebar_render.push(await inPage(app, 'async () => __page.renderList(__page.filtered())'));
      // "item 0" narrows step by step; the Backspaces widen it again.
      for (const key of ['i', 't', 'e', 'm', ' ', '0']) {
        steps.search_keystroke.push(await keystroke(app, field, key));
      }
      for (let i = 0; i < 6; i++) steps.search_keystroke.push(await keystroke(app, field, Key.BACK_SPACE));
      steps.open_item.push(await inPage(app, 'async (id) => __page.loadItem(id)', midId + r));
      steps.report.push(await inPage(app, 'async () => __page.showReport()'));
      steps.receive_dialog_open.push(await inPage(app, 'async () => __page.openReceiveModal()'));
      await app.script(() => window.__page.closeReceiveModal());
      steps.sidebar_scroll.push(
        await inPage(
          app,
          `async (r) => {
             const list = document.getElementById('itemList');
             list.scrollTop = (list.scrollHeight * (r + 1)) / (${REPEATS} + 1);
             await new Promise((res) => list.addEventListener('scroll', res, { once: true }));
           }`,
          r,
        ),
      );
    }
    for (const [name, samples] of Object.entries(steps)) {
      const bad = samples.find((s) => s[0] === 'error');
      if (bad) throw new Error(`${name}: ${bad[1]}`);
      results[name] = {
        script_and_layout_ms: { median: median(samples.map((s) => s[0])), max: Math.max(...samples.map((s) => s[0])) },
        to_next_frame_ms: { median: median(samples.map((s) => s[1])), max: Math.max(...samples.map((s) => s[1])) },
        samples: samples.length,
      };
    }
  } finally {
    await app.quit();
    home.remove();
  }
  return results;
}

function print(r) {
  const f = (x) => x.toFixed(1).padStart(8);
  console.log(`\n${r.items} items`);
  const starts = (x) => `${x.median.toFixed(0)} ms median of ${x.samples.length} starts (${x.samples.map((v) => v.toFixed(0)).join(', ')})`;
  console.log(`  program start to rendered list (its process start, polled): ${starts(r.program_start_to_list_ms)}`);
  console.log(`  start to rendered list (wall clock, WebDriver included):     ${starts(r.start_to_list_wall_ms)}`);
  console.log(`  page load to rendered list (in page, polled):                ${starts(r.page_load_to_list_ms)}`);
  console.log(`  sidebar rows in the document: ${r.drawn_rows}`);
  console.log('  step                   script+layout median / max    to next frame median / max');
  for (const name of ['list_items_call', 'list_reload', 'sidebar_render', 'search_keystroke', 'open_item', 'report', 'receive_dialog_open', 'sidebar_scroll']) {
    const s = r[name];
    console.log(
      `  ${name.padEnd(22)} ${f(s.script_and_layout_ms.median)} / ${f(s.script_and_layout_ms.max)}` +
        `           ${f(s.to_next_frame_ms.median)} / ${f(s.to_next_frame_ms.max)}   (${s.samples} runs)`,
    );
  }
}

(async () => {
  const sizes = process.argv.slice(2).map(Number);
  if (!sizes.length) throw new Error('usage: page-bench.js ITEMS [ITEMS...]');
  const all = [];
  for (const count of sizes) {
    const r = await measure(count);
    print(r);
    all.push(r);
  }
  fs.mkdirSync(RESULTS_DIR, { recursive: true });
  const out = path.join(RESULTS_DIR, `page-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(out, JSON.stringify(all, null, 2));
  console.log(`\nresults: ${out}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

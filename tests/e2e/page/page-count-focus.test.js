'use strict';
// A scanner's keys reach the count however the focus moves while they come:
// a click into Reference in the middle of a burst, or a scan made while
// Reference has the focus. What a person types into Reference stays there.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { clickAt, keyboardToWindow, scanAsKeyboard, screenPoint, typeKeys } = require('../lib/x-keys');
const { draft, waitForStoredScans } = require('../lib/count-draft');

// What the page shows in the count's two fields, and where the focus is.
function fields(app) {
  return app.script(() => ({
    scan: document.getElementById('countScan').value,
    reference: document.getElementById('countRef').value,
    focus: document.activeElement && document.activeElement.id,
  }));
}

test('scans reach the count whatever has the focus', async (t) => {
  const home = makeHome('count-focus');
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);

  const skus = { Apple: 'AP-1', Bolt: 'BO-6', Chisel: 'CH-2', Drum: '4006381333931', Easel: 'EA-5' };
  const names = Object.keys(skus);
  const ids = await page.seed(names.map((name) => ({ name, sku: skus[name], quantity: 5, unit_cost: 1 })));
  const idOf = Object.fromEntries(names.map((n, i) => [n, ids[i]]));
  const codes = ['AP-1', 'bo-6', 'CH-2', '4006381333931', 'ea-5', 'BO-6'];
  const itemOf = (code) => names.find((n) => skus[n].toLowerCase() === code.toLowerCase());
  // Lines in the order each item was first scanned, each with its number of scans.
  const linesOf = (plan) => {
    const lines = new Map();
    for (const code of plan) {
      const id = idOf[itemOf(code)];
      lines.set(id, (lines.get(id) || 0) + 1);
    }
    return [...lines.entries()];
  };

  // Every key as it reaches the page, by its release (the page may take its
  // press away from other listeners): the element with the focus and the
  // event's time against the page's clock.
  await app.script(() => {
    window.__keyLog = [];
    window.addEventListener(
      'keyup',
      (e) => window.__keyLog.push([e.key, document.activeElement.id, e.timeStamp, performance.now()]),
      true,
    );
  });
  await page.press('Count');
  await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
  assert.equal((await fields(app)).focus, 'countScan');
  const reference = await screenPoint(app, '#countRef');

  await t.test('30 scans with a click into Reference during them are all counted, and Reference stays empty', async (st) => {
    const plan = Array.from({ length: 30 }, (_, i) => codes[(i * 5) % codes.length]);
    await keyboardToWindow(app);
    await app.script(() => (window.__keyLog.length = 0));
    const typing = scanAsKeyboard(app, plan);
    // A moment into the burst, the user clicks into Reference.
    await new Promise((resolve) => setTimeout(resolve, 150));
    await clickAt(reference);
    await typing;
    let log = [];
    try {
      await waitForStoredScans(app, 30);
    } finally {
      // The keys' times as the X server stamped them, against when the page
      // got them: a busy page takes them late, and a click overtakes them.
      log = await app.script(() => window.__keyLog);
      const inReference = log.filter((k) => k[1] === 'countRef').length;
      st.diagnostic(`${log.length} keys, ${inReference} of them with Reference focused`);
      const gaps = log.slice(1, 30).map((k, i) => [Math.round(k[2] - log[i][2]), Math.round(k[3] - log[i][3])]);
      st.diagnostic(`key gaps [by event time, by arrival] in ms: ${JSON.stringify(gaps)}`);
      st.diagnostic(`fields after the burst: ${JSON.stringify(await fields(app))}`);
    }
    assert.ok(log.some((k) => k[1] === 'countRef'), 'the click came while the scanner was typing');
    assert.equal(log[log.length - 1][1], 'countRef', 'and the burst ended with Reference focused');
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    assert.deepEqual((await draft(app)).lines, linesOf(plan));
    assert.deepEqual(await fields(app), { scan: '', reference: '', focus: 'countRef' });
  });

  // Each of the next starts from empty fields, with the focus in Reference.
  const emptyReference = () =>
    app.script(() => {
      document.getElementById('countScan').value = '';
      const field = document.getElementById('countRef');
      field.value = '';
      field.focus();
    });

  await t.test('what a person types into Reference stays there', async () => {
    await emptyReference();
    const before = await draft(app);
    await typeKeys('Inventur Regal Weihnachten', 90);
    await waitFor(async () => (await fields(app)).reference === 'Inventur Regal Weihnachten', {
      what: 'the typed reference',
    });
    assert.deepEqual(await fields(app), { scan: '', reference: 'Inventur Regal Weihnachten', focus: 'countRef' });
    assert.deepEqual(await draft(app), before);
  });

  await t.test('a scan made while Reference has the focus is taken back from it and counted', async () => {
    await emptyReference();
    await typeKeys('Regal 4', 90);
    await waitFor(async () => (await fields(app)).reference === 'Regal 4', { what: 'the typed reference' });
    const before = new Map((await draft(app)).lines);
    const plan = ['ch-2', '4006381333931', 'AP-1'];
    await scanAsKeyboard(app, plan);
    await waitForStoredScans(app, [...before.values()].reduce((a, b) => a + b, 0) + plan.length);
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    for (const code of plan) before.set(idOf[itemOf(code)], (before.get(idOf[itemOf(code)]) || 0) + 1);
    assert.deepEqual(new Map((await draft(app)).lines), before);
    assert.deepEqual(await fields(app), { scan: '', reference: 'Regal 4', focus: 'countRef' });
  });

  await t.test('a scan into a counted value leaves the value as it was and is counted', async () => {
    await app.script(() => (document.getElementById('countScan').value = ''));
    // Easel's line, typed by hand to 7 and left with the focus in it.
    const easel = idOf.Easel;
    await (await page.find('#countScan')).sendKeys('ea-5', Key.ENTER);
    await waitFor(() => page.exists(`#countLines input[data-id="${easel}"]`), { what: "Easel's line" });
    const before = new Map((await draft(app)).lines);
    await app.script((id) => {
      const field = document.querySelector(`#countLines input[data-id="${id}"]`);
      field.focus();
      field.select();
    }, easel);
    await keyboardToWindow(app);
    await typeKeys('7', 90);
    await waitFor(async () => new Map((await draft(app)).lines).get(easel) === 7, { what: 'Easel counted 7' });
    before.set(easel, 7);
    const plan = ['4006381333931', 'bo-6'];
    await scanAsKeyboard(app, plan);
    for (const code of plan) before.set(idOf[itemOf(code)], (before.get(idOf[itemOf(code)]) || 0) + 1);
    await waitForStoredScans(app, [...before.values()].reduce((a, b) => a + b, 0));
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    assert.deepEqual(new Map((await draft(app)).lines), before);
    assert.equal(
      await app.script((id) => document.querySelector(`#countLines input[data-id="${id}"]`).value, easel),
      '7',
    );
    assert.equal((await fields(app)).scan, '');
  });
});

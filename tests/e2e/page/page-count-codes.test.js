'use strict';
// The count takes the codes printed on the goods: a maker's piece code
// counts one, a case's code counts the case's pack, mixed with SKUs in a
// scanner's burst of real keys, each counted once and in the order scanned.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { scanAsKeyboard } = require('../lib/x-keys');
const { draft, waitForStoredScans } = require('../lib/count-draft');

const BOLT_SKU = 'BO-24';
const BOLT_PIECE = '4006381333931'; // EAN-13, pack 1
const BOLT_CASE = '14006381333938'; // GTIN-14 of the same, pack 24
const NUT_SKU = 'NU-1';
const NUT_PIECE = '96385074'; // EAN-8, pack 1
const UNKNOWN = '5901234123457'; // a valid EAN-13 on no item

// The top counted line as drawn: its item, its counted value and what the
// last scan added.
function topLine(app) {
  return app.script(() => {
    const row = document.querySelector('#countLines .count-row');
    return {
      id: Number(row.dataset.line),
      counted: row.querySelector('input').value,
      added: row.querySelector('.count-row__added').textContent,
    };
  });
}

test('scanning makers codes and case codes in the count', async (t) => {
  const home = makeHome('count-codes');
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);
  // Saved through save_item as any caller would, then the page reloaded.
  const [bolt, nut] = await page.seed([
    {
      name: 'Bolts M8',
      sku: BOLT_SKU,
      quantity: 100,
      unit_cost: 0.1,
      barcodes: [
        { code: BOLT_PIECE, pack: 1 },
        { code: BOLT_CASE, pack: 24 },
      ],
    },
    { name: 'Nuts M8', sku: NUT_SKU, quantity: 10, unit_cost: 0.05, barcodes: [{ code: NUT_PIECE, pack: 1 }] },
  ]);
  const adds = {
    [BOLT_SKU]: [bolt, 1],
    [BOLT_PIECE]: [bolt, 1],
    [BOLT_CASE]: [bolt, 24],
    [NUT_SKU]: [nut, 1],
    [NUT_PIECE]: [nut, 1],
  };

  await page.press('Count');
  await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });

  await t.test('a burst of 40 SKUs, piece codes and case codes is counted exactly, in order', async (st) => {
    // The store is asked about the case's code while the nut's SKU right
    // behind it is found in the page at once: the bolts must still be the
    // first line. The burst ends with a nut's SKU and a bolt's piece code,
    // so the bolts are the line scanned last. A store on a busy computer
    // answers late, and not always in the order asked: here the answer about
    // the first code waits until two more scans have reached the page, and
    // the others alternately until one more has (or a second has passed, at
    // the end of the burst) and at once, so later scans are ready before
    // earlier ones whatever the pace the keys come at.
    await app.script(() => {
      const db = window.DB;
      let asked = 0;
      let enters = 0;
      window.addEventListener('keyup', (e) => e.key === 'Enter' && enters++, true);
      window.__codesAsked = 0;
      const scansAfter = (n) =>
        new Promise((resolve) => {
          const until = enters + n;
          const given = Date.now() + 1000;
          const look = () => (enters >= until || Date.now() > given ? resolve() : setTimeout(look, 2));
          look();
        });
      const late = (code) => {
        // The key up of this scan's own Enter is still to come.
        const wait = asked++ === 0 ? 3 : asked % 2 ? 2 : 0;
        window.__codesAsked = asked;
        return scansAfter(wait).then(() => db.findCode(code));
      };
      window.__db = db;
      window.DB = Object.freeze({ ...db, findCode: late });
    });
    st.after(() => app.script(() => (window.DB = window.__db)));
    const pattern = [BOLT_PIECE, NUT_SKU, BOLT_CASE, BOLT_SKU, NUT_PIECE, BOLT_CASE, NUT_SKU];
    const plan = [BOLT_CASE, NUT_SKU];
    for (let i = 0; plan.length < 38; i++) plan.push(pattern[(i * 3) % pattern.length]);
    plan.splice(20, 0, UNKNOWN);
    plan.length = 38;
    plan.push(NUT_SKU, BOLT_PIECE);
    assert.equal(plan.length, 40);
    const expected = new Map();
    for (const code of plan) {
      if (!adds[code]) continue;
      const [id, pack] = adds[code];
      expected.set(id, (expected.get(id) || 0) + pack);
    }
    const total = [...expected.values()].reduce((a, b) => a + b, 0);

    await scanAsKeyboard(app, plan);
    await waitForStoredScans(app, total);
    // Every code no SKU is went to the store, the late way.
    assert.equal(
      await app.script(() => window.__codesAsked),
      plan.filter((c) => ![BOLT_SKU, NUT_SKU].includes(c)).length,
    );
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    // Lines in the order each item was first counted, each with its sum.
    assert.deepEqual((await draft(app)).lines, [...expected.entries()]);
    assert.deepEqual((await draft(app)).lines, [
      [bolt, expected.get(bolt)],
      [nut, expected.get(nut)],
    ]);
    assert.deepEqual(await topLine(app), { id: bolt, counted: String(expected.get(bolt)), added: '+1' });
    // The unknown code is listed, and the field is empty for the next scan.
    await waitFor(() => page.exists(`#countUnknown .count-unknown__row[data-code="${UNKNOWN}"]`), {
      what: 'the unknown code listed',
    });
    assert.equal(await page.text('#countUnknown .count-unknown__code'), `No item with code ${UNKNOWN}`);
    assert.equal(await app.script(() => document.getElementById('countScan').value), '');
  });

  await t.test('the line shows what a scan added: a case its pack', async () => {
    const before = new Map((await draft(app)).lines);
    await scanAsKeyboard(app, [NUT_SKU, BOLT_CASE]);
    await waitForStoredScans(app, [...before.values()].reduce((a, b) => a + b, 0) + 25);
    await waitFor(async () => (await topLine(app)).added === '+24', { what: 'the case shown as +24' });
    assert.deepEqual(await topLine(app), { id: bolt, counted: String(before.get(bolt) + 24), added: '+24' });
    // Only the line scanned last shows it.
    assert.equal(
      await app.script(() => document.querySelectorAll('#countLines .count-row__added:not(:empty)').length),
      1,
    );
    await scanAsKeyboard(app, [BOLT_SKU]);
    await waitFor(async () => (await topLine(app)).added === '+1', { what: 'a piece shown as +1' });
    assert.equal((await topLine(app)).counted, String(before.get(bolt) + 25));
  });

  await t.test('an unknown code scanned alone stays listed and counts nothing', async () => {
    await app.script(() => {
      for (const b of document.querySelectorAll('#countUnknown [data-action="dismissUnknownCode"]')) b.click();
    });
    const before = await draft(app);
    await scanAsKeyboard(app, [UNKNOWN]);
    await waitFor(() => page.exists(`#countUnknown .count-unknown__row[data-code="${UNKNOWN}"]`), {
      what: 'the unknown code listed',
    });
    assert.equal(await page.text('#countMessage'), `No item with code ${UNKNOWN}`);
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    assert.deepEqual(await draft(app), before);
  });

  await t.test('an unknown code attached to an item counts its pack there, and is found by later scans', async () => {
    const before = new Map((await draft(app)).lines);
    await page.find(`#countUnknown [data-action="attachCountCode"][data-code="${UNKNOWN}"]`).click();
    await waitFor(() => app.script(() => document.getElementById('attachModal').classList.contains('open')), {
      what: 'the attach dialog',
    });
    await page.typeByHand('attachSearch', 'NU-1');
    await page.type('attachPack', '12');
    await page.find(`#attachItems [data-id="${nut}"]`).click();
    await waitFor(async () => new Map((await draft(app)).lines).get(nut) === before.get(nut) + 12, {
      what: 'the nuts counted 12 more',
    });
    assert.equal(await page.exists(`#countUnknown .count-unknown__row[data-code="${UNKNOWN}"]`), false);
    assert.deepEqual(await app.ok('find_code', { code: UNKNOWN }), { id: nut, pack: 12 });
    await scanAsKeyboard(app, [UNKNOWN]);
    await waitForStoredScans(app, [...before.values()].reduce((a, b) => a + b, 0) + 24);
    assert.equal(new Map((await draft(app)).lines).get(nut), before.get(nut) + 24);
  });
});

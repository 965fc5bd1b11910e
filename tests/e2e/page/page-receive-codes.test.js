'use strict';
// The receive dialog takes the codes printed on the goods: a scanner's burst
// of real keys, wherever the focus is in the list, adds each code's pack to
// its item's line; a code that finds nothing can be attached to an item and
// counts for it then; the delivery booked is what was scanned.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { scanAsKeyboard } = require('../lib/x-keys');

const BOLT_SKU = 'BO-24';
const BOLT_PIECE = '4006381333931'; // EAN-13, pack 1
const BOLT_CASE = '14006381333938'; // GTIN-14 of the same, pack 24
const NUT_SKU = 'NU-1';
const UNKNOWN = '5901234123457'; // a valid EAN-13 on no item

// The quantity typed or scanned on each line of the dialog, by item id.
function lineQuantities(app) {
  return app.script(() =>
    Object.fromEntries(
      [...document.querySelectorAll('#recvList input[data-field="qty"]')]
        .filter((el) => el.value !== '')
        .map((el) => [Number(el.dataset.id), el.value]),
    ),
  );
}

test('scanning a delivery in the receive dialog', async (t) => {
  const home = makeHome('receive-codes');
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);
  await page.watchToasts();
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
    { name: 'Nuts M8', sku: NUT_SKU, quantity: 10, unit_cost: 0.05 },
  ]);

  await page.press('Receive');
  await waitFor(() => page.exists('#recvList input[data-field="qty"]'), { what: 'the receive dialog' });

  await t.test('a burst of SKUs, piece and case codes adds each pack to its line', async () => {
    // The focus in a line's quantity field: a scanner's keys still go to the
    // filter, and that field keeps what was typed in it.
    const boltQty = await page.find(`#recvList input[data-id="${bolt}"][data-field="qty"]`);
    await page.keysByHand('2', boltQty);
    const plan = [BOLT_CASE, NUT_SKU, BOLT_PIECE, BOLT_CASE, NUT_SKU, BOLT_SKU, NUT_SKU];
    await scanAsKeyboard(app, plan);
    const want = { [bolt]: String(2 + 24 + 1 + 24 + 1), [nut]: '3' };
    await waitFor(async () => JSON.stringify(await lineQuantities(app)) === JSON.stringify(want), {
      what: 'every scan on its line',
    });
    assert.equal(await app.script(() => document.getElementById('recvSearch').value), '');
    assert.equal(await page.text('#recvScan'), '+1 Nuts M8');
    assert.equal(await page.text('#recvTotal'), '2 lines · 55 units · $5.35 at cost');
  });

  await t.test('an unknown code is offered for attaching, then counts for the item', async () => {
    await scanAsKeyboard(app, [UNKNOWN]);
    await waitFor(async () => (await page.text('#recvScan')).startsWith('No item with code'), {
      what: 'the unknown code reported',
    });
    assert.match(await page.text('#recvScan'), new RegExp(`^No item with code ${UNKNOWN}`));
    await page.find('#recvScan [data-action="attachReceiveCode"]').click();
    await waitFor(() => app.script(() => document.getElementById('attachModal').classList.contains('open')), {
      what: 'the attach dialog',
    });
    assert.equal(await page.text('#attachCode'), UNKNOWN);
    await page.typeByHand('attachSearch', 'nuts');
    await page.type('attachPack', '6');
    // Escape would close this dialog only: the receive dialog stays open.
    await page.find(`#attachItems [data-id="${nut}"]`).click();
    await page.toast(`${UNKNOWN} is now on Nuts M8`);
    await waitFor(async () => (await lineQuantities(app))[nut] === '9', { what: 'the attached code counted' });
    assert.equal(await app.script(() => document.getElementById('receiveModal').classList.contains('open')), true);
    const got = await app.ok('get_item', { id: nut });
    assert.deepEqual(got.barcodes, [{ code: UNKNOWN, pack: 6 }]);
    assert.deepEqual(await app.ok('find_code', { code: UNKNOWN }), { id: nut, pack: 6 });
    // Scanned again, it is found at once.
    await scanAsKeyboard(app, [UNKNOWN]);
    await waitFor(async () => (await lineQuantities(app))[nut] === '15', { what: 'the code found again' });
  });

  await t.test('a name typed and Enter stays the filter', async () => {
    await page.typeByHand('recvSearch', 'bolt');
    await page.keysByHand('\uE007');
    await waitFor(async () => (await page.text('#recvScan')) === '', { what: 'no scan reported' });
    assert.equal(await app.script(() => document.getElementById('recvSearch').value), 'bolt');
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#recvList .recv-row__name')].map((el) => el.textContent)),
      ['Bolts M8'],
    );
    await page.type('recvSearch', '');
  });

  await t.test('the delivery booked is what was scanned', async () => {
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Received stock for 2 items');
    assert.equal((await app.ok('get_item', { id: bolt })).quantity, 152);
    assert.equal((await app.ok('get_item', { id: nut })).quantity, 25);
  });
});

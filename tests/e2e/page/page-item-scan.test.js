'use strict';
// Scanning at the open item: a scanner's burst into the adjustment's
// quantity is a code, not a quantity. The item's own codes set and add
// their packs, another item's code opens that item, an unknown code says so,
// and a person's typing of a quantity is left alone.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { scanAsKeyboard } = require('../lib/x-keys');

const BOLT_PIECE = '4006381333931';
const BOLT_CASE = '14006381333938';
const NUT_PIECE = '96385074';
const UNKNOWN = '5901234123457';

test('scanning at the open item', async (t) => {
  const home = makeHome('item-scan');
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
      sku: 'BO-24',
      quantity: 100,
      barcodes: [
        { code: BOLT_PIECE, pack: 1 },
        { code: BOLT_CASE, pack: 24 },
      ],
    },
    { name: 'Nuts M8', sku: 'NU-1', quantity: 10, barcodes: [{ code: NUT_PIECE, pack: 6 }] },
  ]);
  const qty = () => app.script(() => document.getElementById('fAdjQty').value);
  const openId = () => app.inPage('state.js', (m) => m.state.currentId);

  await page.clickRow('Bolts M8');
  await waitFor(() => page.exists('#fAdjQty'), { what: 'the item open' });

  await t.test('the open item\'s codes set the quantity to their packs, and add while it stands', async () => {
    await app.script(() => document.getElementById('fAdjQty').focus());
    await scanAsKeyboard(app, [BOLT_CASE]);
    await waitFor(async () => (await qty()) === '24', { what: 'the case as 24' });
    await scanAsKeyboard(app, [BOLT_PIECE, 'BO-24', BOLT_CASE]);
    await waitFor(async () => (await qty()) === '50', { what: '24 + 1 + 1 + 24' });
    // Booked as any quantity is; nothing of the scans was booked before.
    assert.equal((await app.ok('get_item', { id: bolt })).quantity, 100);
    await page.find('[data-action="quickAdjust"][data-sign="-1"]').click();
    await waitFor(async () => (await app.ok('get_item', { id: bolt })).quantity === 50, { what: '50 out' });
    // After a booking the next scan starts again.
    await waitFor(async () => (await qty()) !== '50', { what: 'the quantity reset' });
    await app.script(() => document.getElementById('fAdjQty').focus());
    await scanAsKeyboard(app, [BOLT_PIECE]);
    await waitFor(async () => (await qty()) === '1', { what: 'a new count of scans' });
  });

  await t.test('another item\'s code opens it with its pack', async () => {
    await scanAsKeyboard(app, [NUT_PIECE]);
    await waitFor(async () => (await openId()) === nut, { what: 'the nuts opened' });
    await waitFor(async () => (await qty()) === '6', { what: 'the nuts pack' });
    assert.equal(await app.script(() => document.activeElement.id), 'fAdjQty');
  });

  await t.test('an unknown code says so and changes nothing', async () => {
    await scanAsKeyboard(app, [UNKNOWN]);
    await page.toast(`No item with code ${UNKNOWN}`);
    assert.equal(await qty(), '6');
    assert.equal(await openId(), nut);
  });

  await t.test('a quantity typed by hand is a quantity', async () => {
    await page.typeByHand('fAdjQty', '120');
    assert.equal(await qty(), '120');
  });
});

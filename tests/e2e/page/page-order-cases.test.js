'use strict';
// Receiving an order line bought by the case with the invoice's cost per
// case: the stock's cost is worked per piece, as for any delivery.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

test('an order line received with its cost per case', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt, tape] = await page.seed([
    { name: 'Bolts M8', sku: 'BO-24', quantity: 0, unit_cost: 0.08, supplier: 'Acme', order_pack: 24 },
    { name: 'Tape', sku: 'T-1', quantity: 0, unit_cost: 2, supplier: 'Acme' },
  ]);
  const id = await app.ok('save_order', {
    order: {
      supplier: 'Acme',
      lines: [
        { id: bolt, quantity: 48, unit_cost: 0.1 },
        { id: tape, quantity: 2, unit_cost: 2 },
      ],
    },
  });
  await app.ok('mark_order_sent', { id });

  await page.press('Orders');
  await waitFor(() => page.exists(`[data-action="openOrder"][data-id="${id}"]`), { what: 'the order in the list' });
  await page.press('PO-0001', 'mainArea');
  await waitFor(() => page.exists('#mainArea .order-lines'), { what: 'the order' });
  await page.press('Receive…', 'mainArea');
  await waitFor(async () => (await page.text('#recvTitle')) === 'Receive PO-0001', { what: 'the receive dialog' });

  // Only the line bought by the case offers the choice, each by default.
  const choices = await app.script(() =>
    [...document.querySelectorAll('#recvList select.recv-per')].map((el) => [
      el.dataset.id,
      el.value,
      [...el.options].map((o) => o.textContent),
    ]),
  );
  assert.deepEqual(choices, [[String(bolt), 'piece', ['each', 'per 24']]]);
  await app.script(() => {
    const el = document.querySelector('#recvList select.recv-per');
    el.value = 'case';
    el.dispatchEvent(new Event('change', { bubbles: true }));
  });
  const cost = await page.find(`#recvList input[data-id="${bolt}"][data-field="cost"]`);
  await cost.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
  await page.keysByHand('2.88', cost);
  // 48 at 2.88 a case of 24, and 2 tapes at 2.
  assert.equal(await page.text('#recvTotal'), '2 lines · 50 units · $9.76 at cost');
  await page.press('Receive stock', 'receiveModal');
  await waitFor(async () => (await app.ok('get_item', { id: bolt })).quantity === 48, { what: 'the bolts in' });
  const got = await app.ok('get_item', { id: bolt });
  assert.ok(Math.abs(got.unit_cost - 0.12) < 1e-9, `unit cost ${got.unit_cost}`);
  const order = await app.ok('get_order', { id });
  const line = order.lines.find((l) => l.id === bolt);
  assert.ok(Math.abs(line.received_cost - 0.12) < 1e-9, `received cost ${line.received_cost}`);
  assert.equal((await app.ok('get_item', { id: tape })).unit_cost, 2);
});

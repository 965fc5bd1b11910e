'use strict';
// Everyday use with the keyboard and the real keys: typing mistakes refused,
// unsaved edits kept or asked about, lists, search, shortcuts and warnings.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key, until } = require('selenium-webdriver');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

// Keys sent to whatever has the focus, as a person types them. A key that
// makes the page ask something is held until the question is answered, so
// callers that expect a question do not await this first.
// Key.CONTROL and Key.SHIFT stay down until Key.NULL, as in element sendKeys.
const MODIFIERS = new Set([Key.CONTROL, Key.SHIFT, Key.ALT]);
function keys(app, ...sequence) {
  let actions = app.webdriver.actions();
  const held = [];
  const release = () => {
    while (held.length) actions = actions.keyUp(held.pop());
  };
  for (const k of sequence) {
    if (MODIFIERS.has(k)) {
      actions = actions.keyDown(k);
      held.push(k);
    } else if (k === Key.NULL) {
      release();
    } else {
      actions = actions.sendKeys(k);
    }
  }
  release();
  return actions.perform();
}

// Keys that make the page ask: answers the question, checks its words.
async function keysAnswering(page, question, accept, ...sequence) {
  const sent = keys(page.app, ...sequence);
  sent.catch(() => {});
  await page.dialog(question, accept);
  await sent;
}

const focusedId = (app) => app.script(() => document.activeElement && (document.activeElement.id || document.activeElement.textContent));
const noQuestion = async (app) => {
  try {
    await app.webdriver.wait(until.alertIsPresent(), 300);
  } catch {
    return true;
  }
  return false;
};
const movements = (page, id) =>
  queryStore(page.app.home.dbPath, `SELECT change, reason FROM stock_log WHERE item_id = ${id} ORDER BY id`);
const stored = async (page, id) => (await page.app.ok('get_item', { id }));

// Waits until the focused element is the button labelled label, filled in
// colour; fails naming what had the focus.
async function focusedButtonIs(app, label, colour) {
  const seen = () =>
    app.script(() => {
      const el = document.activeElement;
      return [el.textContent, getComputedStyle(el).backgroundColor];
    });
  try {
    await waitFor(async () => {
      const [text, fill] = await seen();
      return text === label && fill === colour;
    }, { timeout: 3000, what: `${label} focused in ${colour}` });
  } catch {
    assert.deepEqual(await seen(), [label, colour]);
  }
}

// Non-character keys of a key sequence (what the keystroke figures count).
const specialKeys = (sequence) => sequence.filter((k) => typeof k === 'string' && k.length === 1 && k >= '\uE000').length;

test('everyday use by keyboard', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const ids = await page.seed([
    { name: 'Cable', sku: 'AB-1', category: 'Wire', quantity: 2, low_stock: 5, unit_cost: 1, unit_price: 3 },
    { name: 'Cable AB-1 adapter', sku: 'AB-10', quantity: 9, unit_cost: 2 },
    { name: 'Drill', sku: 'DUP', quantity: 4 },
    { name: 'Duster', sku: 'dup', quantity: 6 },
    { name: 'Zinc', sku: 'ZN', quantity: 0 },
  ]);
  const id = Object.fromEntries(['Cable', 'Adapter', 'Drill', 'Duster', 'Zinc'].map((n, i) => [n, ids[i]]));

  await t.test('a product added by keyboard alone: Ctrl+N puts the focus in Name, Enter saves', async () => {
    await app.script(() => document.activeElement.blur());
    const sequence = [
      Key.CONTROL, 'n', Key.NULL,
      'Pens', Key.TAB, 'PN-1', Key.TAB, 'Office', Key.TAB, 'Paper Co', Key.TAB,
      '12', Key.TAB, '0.5', Key.TAB, '1.25', Key.TAB, '3', Key.ENTER,
    ];
    await page.watchToasts();
    await keys(app, ...sequence);
    await page.toast('Item saved');
    const pens = (await app.ok('list_items')).find((i) => i.name === 'Pens');
    assert.deepEqual(
      [pens.sku, pens.category, pens.supplier, pens.quantity, pens.unit_cost, pens.unit_price, pens.low_stock],
      ['PN-1', 'Office', 'Paper Co', 12, 0.5, 1.25, 3],
    );
    id.Pens = pens.id;
    // Ctrl, Enter and the Tabs; Key.NULL only releases Ctrl.
    t.diagnostic(`keys for a product: ${specialKeys(sequence) - 1} non-character keys`);
  });

  await t.test('a typing mistake in a number field is refused, named and marked, never saved as 0', async () => {
    await page.redrawn(() => page.clickRow('Pens'));
    await page.type('fCost', '4,20');
    await page.watchToasts();
    await keys(app, Key.ENTER);
    await page.toast('Unit cost is not a number');
    assert.equal(await focusedId(app), 'fCost');
    assert.equal(await app.script(() => document.getElementById('fCost').classList.contains('field-error')), true);
    assert.equal((await stored(page, id.Pens)).unit_cost, 0.5, 'nothing was sent');
    await page.type('fCost', '4.2');
    assert.equal(await app.script(() => document.getElementById('fCost').classList.contains('field-error')), false);
    await page.redrawn(() => keys(app, Key.ENTER));
    assert.equal((await stored(page, id.Pens)).unit_cost, 4.2);

    await page.type('fAdjQty', '1O');
    await page.watchToasts();
    await keys(app, Key.ENTER, Key.ENTER);
    await page.toast('Adjustment quantity is not a number');
    assert.equal(await focusedId(app), 'fAdjQty');
    assert.deepEqual(await movements(page, id.Pens), []);
    await page.type('fAdjQty', '1');

    await page.press('Receive');
    const qty = await page.find(`#recvList input[data-id="${id.Pens}"][data-field="qty"]`);
    await qty.sendKeys('1O');
    await (await page.find(`#recvList input[data-id="${id.Zinc}"][data-field="qty"]`)).sendKeys('3');
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Quantity of Pens is not a number');
    assert.equal(await app.script(() => document.getElementById('receiveModal').classList.contains('open')), true);
    assert.equal(await app.script(() => document.activeElement.dataset.id), String(id.Pens));
    assert.equal((await stored(page, id.Zinc)).quantity, 0, 'no line of the delivery was booked');
    await keys(app, Key.ESCAPE);
  });

  await t.test('a sale booked by keyboard alone: Enter, Enter after the reason books it out', async () => {
    const sequence = [
      Key.CONTROL, 'f', Key.NULL, 'pens', Key.ENTER,
      '3', Key.TAB, 'sold 3', Key.ENTER,
    ];
    await keys(app, ...sequence);
    // The focused button is the out one, and shows it in red (after the
    // buttons' colour fade).
    await focusedButtonIs(app, '\u2212 Out', 'rgb(220, 38, 38)');
    await page.watchToasts();
    await keys(app, Key.ENTER);
    await page.toast('Stock updated');
    assert.deepEqual(await movements(page, id.Pens), [{ change: -3, reason: 'sold 3' }]);
    assert.equal(await page.value('fQty'), '9');
    assert.equal(await page.value('fAdjQty'), '1');
    t.diagnostic(`keys for a sale: ${specialKeys([...sequence, Key.ENTER]) - 1} non-character keys`);
  });

  await t.test('Tab then Enter after the reason asks before saving, and keeps the typed sale', async () => {
    await page.type('fAdjQty', '2');
    await keys(app, Key.TAB, 'sold 2');
    await keysAnswering(page, 'The stock adjustment you typed is not booked. Save the item without it?', false, Key.TAB, Key.ENTER);
    assert.equal(await focusedId(app), 'fAdjQty');
    assert.deepEqual([await page.value('fAdjQty'), await page.value('fAdjReason')], ['2', 'sold 2']);
    assert.deepEqual(await movements(page, id.Pens), [{ change: -3, reason: 'sold 3' }]);
  });

  await t.test('an unsaved price survives a sale; only quantity, figures and movements change', async () => {
    await page.type('fPrice', '9.5');
    await page.type('fAdjQty', '2');
    await page.type('fAdjReason', 'sold 2');
    await page.press('− Out');
    await page.toast('Stock updated');
    await waitFor(async () => (await page.movements()).length === 2, { what: 'the movements' });
    assert.equal(await page.value('fPrice'), '9.5');
    assert.equal(await page.value('fQty'), '7');
    assert.equal((await page.stats())[0][0], '7');
    assert.equal((await stored(page, id.Pens)).unit_price, 1.25, 'the price is still unsaved');
  });

  await t.test('leaving unsaved edits asks; declining keeps them, accepting leaves', async () => {
    const question = 'Discard your unsaved changes to Pens?';
    await page.type('searchInput', ''); // the sale above searched for pens
    const first = page.clickRow('Cable');
    first.catch(() => {});
    await page.dialog(question, false);
    await first;
    assert.deepEqual([await page.value('fName'), await page.value('fPrice')], ['Pens', '9.5']);
    for (const [label, css] of [['Reports', null], ['+ New item', null]]) {
      const button = await page.button(label, css);
      const clicked = button.click();
      clicked.catch(() => {});
      await page.dialog(question, false);
      await clicked;
      assert.equal(await page.value('fPrice'), '9.5', `after ${label}`);
    }
    await keysAnswering(page, question, false, Key.CONTROL, 'n', Key.NULL);
    assert.equal(await page.value('fPrice'), '9.5', 'after Ctrl+N');

    await page.redrawn(async () => {
      const clicked = page.clickRow('Cable');
      clicked.catch(() => {});
      await page.dialog(question, true);
      await clicked;
    });
    assert.equal(await page.value('fName'), 'Cable');
    // Nothing typed: nothing asked.
    await page.redrawn(() => page.clickRow('Drill'));
    assert.ok(await noQuestion(app));
    await page.press('Reports');
    assert.ok(await noQuestion(app));
  });

  await t.test('the item list and the reorder list by keyboard: one Tab stop, arrows, Enter', async () => {
    const search = await page.find('#searchInput');
    await search.click();
    await keys(app, Key.DOWN);
    assert.equal(await focusedId(app), 'itemList');
    // An item opened from the list is ready for a movement: the focus in
    // the quantity. The list keeps its cursor for when it has the focus again.
    const backToList = () => app.script(() => document.getElementById('itemList').focus());
    await page.redrawn(() => keys(app, Key.DOWN, Key.DOWN, Key.ENTER));
    assert.equal(await page.value('fName'), 'Drill', 'third row');
    await waitFor(async () => (await focusedId(app)) === 'fAdjQty', { what: 'the quantity focused' });
    await backToList();
    await keys(app, Key.END);
    await page.redrawn(() => keys(app, Key.ENTER));
    assert.equal(await page.value('fName'), 'Zinc');
    await backToList();
    await keys(app, Key.HOME, Key.UP);
    await page.redrawn(() => keys(app, Key.ENTER));
    assert.equal(await page.value('fName'), 'Cable');
    await backToList();
    await keys(app, Key.TAB);
    assert.notEqual(await focusedId(app), 'itemList', 'one Tab leaves the list');

    await page.press('Reports');
    const reorder = await page.find('#reorderList');
    await app.script((el) => el.scrollIntoView(), reorder);
    await search.click();
    // From the search field: the tabs, the list, the footer link, then the report.
    let guard = 0;
    while ((await focusedId(app)) !== 'reorderList' && guard++ < 20) await keys(app, Key.TAB);
    assert.equal(await focusedId(app), 'reorderList');
    await page.redrawn(() => keys(app, Key.DOWN, Key.ENTER));
    assert.equal(await page.value('fName'), 'Cable', 'out items first, then low ones: Zinc, Cable');
  });

  await t.test('Enter in the search field: the exact SKU, else the only or the first match', async () => {
    const cases = [
      [' ab-1 ', 'Cable'], // one item's SKU, trimmed, any case
      ['AB-10', 'Cable AB-1 adapter'],
      ['dup', 'Drill'], // two items have this SKU: the first match
      ['duster', 'Duster'], // the only match
      ['ca', 'Cable'], // the first of two matches
    ];
    for (const [text, name] of cases) {
      await page.type('searchInput', text);
      await page.redrawn(() => keys(app, Key.ENTER));
      assert.equal(await page.value('fName'), name, `Enter on "${text}"`);
      assert.equal(await focusedId(app), 'fAdjQty', 'ready for a movement');
      await (await page.find('#searchInput')).click();
    }
    await page.type('searchInput', 'ab-1');
    assert.deepEqual(await page.sidebarNames(), ['Cable', 'Cable AB-1 adapter'], 'typing filters as before');
    await page.type('searchInput', '');
  });

  await t.test('shortcuts and their tooltips', async () => {
    // The controls that have a shortcut name it in their tooltip, and no
    // other control's tooltip names one.
    const titles = await app.script(() =>
      [...document.querySelectorAll('.topbar-actions .btn, #searchInput')]
        .filter((b) => b.title.includes('Ctrl+'))
        .map((b) => [b.textContent || b.id, b.title]),
    );
    assert.deepEqual(titles, [
      ['Receive', 'Receive stock (Ctrl+R)'],
      ['Export', 'Export CSV (Ctrl+E)'],
      ['+ New item', 'New item (Ctrl+N)'],
      ['searchInput', 'Search (Ctrl+F); Enter opens the item'],
    ]);
    const open = await page.value('fName');
    await keys(app, Key.CONTROL, 'r', Key.NULL);
    assert.equal(await focusedId(app), 'recvRef');
    await keys(app, Key.CONTROL, 'n', Key.NULL);
    assert.equal(await page.value('fName'), open, 'no shortcut acts inside a dialog');
    await keys(app, Key.ESCAPE);
    await keys(app, Key.CONTROL, 'f', Key.NULL);
    assert.equal(await focusedId(app), 'searchInput');

    await page.redrawn(() => page.clickRow('Cable AB-1 adapter'));
    await page.type('fNotes', 'line one');
    await page.watchToasts();
    await keys(app, Key.ENTER, 'line two', Key.CONTROL, Key.ENTER, Key.NULL);
    await page.toast('Item saved');
    assert.equal((await stored(page, id.Adapter)).notes, 'line one\nline two');
    await page.type('fSup', 'Acme');
    await page.watchToasts();
    await keys(app, Key.CONTROL, 's', Key.NULL);
    await page.toast('Item saved');
    assert.equal((await stored(page, id.Adapter)).supplier, 'Acme');

    const before = await visibleWindows();
    await page.watchToasts();
    await keys(app, Key.CONTROL, 'e', Key.NULL);
    await waitForNewWindow(before);
    await xdotool('key', 'Escape');
    await page.toast('Export cancelled');
  });

  await t.test('the focus ring shows on the top-bar buttons, uncut', async () => {
    await app.script(() => document.activeElement.blur());
    await (await page.find('#searchInput')).click();
    await keys(app, Key.SHIFT, Key.TAB, Key.NULL);
    const ring = await app.script(() => {
      const b = document.activeElement;
      const bar = b.parentElement.getBoundingClientRect();
      const r = b.getBoundingClientRect();
      const s = getComputedStyle(b);
      const reach = parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset);
      return {
        label: b.textContent,
        style: s.outlineStyle,
        inside: r.top - reach >= bar.top && r.bottom + reach <= bar.bottom && r.right + reach <= bar.right,
      };
    });
    assert.deepEqual(ring, { label: '+ New item', style: 'solid', inside: true });
  });

  await t.test('a second item with the same SKU asks before saving, and the SKU is stored trimmed', async () => {
    await page.redrawn(() => page.clickRow('Zinc'));
    await page.type('fSku', ' ab-1');
    await keysAnswering(page, 'SKU ab-1 is already used by Cable. Save anyway?', false, Key.ENTER);
    assert.equal((await stored(page, id.Zinc)).sku, 'ZN');
    assert.equal(await focusedId(app), 'fSku');
    await page.redrawn(() => keysAnswering(page, 'SKU ab-1 is already used by Cable. Save anyway?', true, Key.ENTER));
    assert.equal((await stored(page, id.Zinc)).sku, 'ab-1');
  });

  await t.test('an Out below zero asks first; yes books it, negative stock stays possible', async () => {
    await page.redrawn(() => page.clickRow('Cable'));
    await page.type('fAdjQty', '5');
    const out = await page.button('− Out');
    let clicked = out.click();
    clicked.catch(() => {});
    await page.dialog('This takes Cable to \u22123 on hand. Book it anyway?', false);
    await clicked;
    assert.equal((await stored(page, id.Cable)).quantity, 2);
    await page.watchToasts();
    clicked = out.click();
    clicked.catch(() => {});
    await page.dialog('This takes Cable to \u22123 on hand. Book it anyway?', true);
    await clicked;
    await page.toast('Stock updated');
    assert.equal((await stored(page, id.Cable)).quantity, -3);
  });

  await t.test('stock in by keyboard is the deliberate choice: Shift+Tab from "\u2212 Out"', async () => {
    // Cable is at -3 after the test above.
    await page.type('fAdjQty', '5');
    await keys(app, Key.TAB, 'found 5', Key.ENTER, Key.SHIFT, Key.TAB, Key.NULL);
    await focusedButtonIs(app, '+ In', 'rgb(21, 128, 61)');
    await page.watchToasts();
    await keys(app, Key.ENTER);
    await page.toast('Stock updated');
    assert.equal((await stored(page, id.Cable)).quantity, 2);
    await page.type('fAdjQty', '1');
    await page.watchToasts();
    await keys(app, Key.TAB, 'sold 1', Key.ENTER, Key.ENTER);
    await page.toast('Stock updated');
    assert.deepEqual((await movements(page, id.Cable)).map((m) => [m.change, m.reason]), [
      [-5, 'Stock out'],
      [5, 'found 5'],
      [-1, 'sold 1'],
    ]);
  });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, sleep, waitFor } = require('../lib/app');
const { Page, lockStore } = require('../lib/page');

test('keeping the stock list: items, adjustments, search and tabs', async (t) => {
  const app = await launch({ busyTimeoutMs: 3000 });
  t.after(() => app.quit());
  const page = new Page(app);

  await t.test('a first start shows an empty list that says how to start, and the empty main area', async () => {
    const start = 'No items yet: add one with + New item or bring your list in with Import';
    await waitFor(async () => (await page.text('#itemList')) === start, {
      what: 'the first render',
    });
    assert.deepEqual(await page.counts(), ['0', '0', '0']);
    assert.equal(await page.text('#mainArea .empty-state__text'), 'Select an item or add a new one');
    assert.equal(await page.text('#mainArea .empty-state__icon'), '📦');
    await page.screenshot('empty-state');
  });

  await t.test('a new item cannot be saved without a name', async () => {
    await page.press('+ New item');
    assert.equal(await page.exists('#mainArea .stat-row'), false, 'no stat row for a new item');
    assert.equal(await page.exists('#fAdjQty'), false, 'no quick adjustment for a new item');
    assert.equal(await page.exists('#logBox'), false, 'no movements for a new item');
    await assert.rejects(page.button('Delete', 'mainArea'), /no visible button/);
    await page.type('fName', '   ');
    await page.press('Save Item');
    await page.toast('Enter an item name');
    assert.deepEqual(await app.ok('list_items'), [], 'nothing was sent');
    // Nothing left unsaved, so the next "+ New item" asks nothing.
    await page.type('fName', '');
  });

  let hammerId;
  await t.test('saving a new item moves the editor to the saved item', async () => {
    await page.press('+ New item');
    await page.type('fName', ' Hammer ');
    await page.type('fSku', 'HM-1');
    await page.type('fCat', 'Tools');
    await page.type('fSup', 'Acme');
    await page.type('fQty', '12');
    await page.type('fCost', '2.5');
    await page.type('fPrice', '4');
    await page.type('fLow', '5');
    await page.type('fNotes', 'claw, 16 oz');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    await waitFor(() => page.exists('#logBox em'), { what: 'the movements box' });

    const [stored] = await app.ok('list_items');
    hammerId = stored.id;
    const item = await app.ok('get_item', { id: hammerId });
    assert.equal(item.name, ' Hammer ', 'the name is sent with its spaces');
    assert.deepEqual(
      [item.sku, item.category, item.supplier, item.notes],
      ['HM-1', 'Tools', 'Acme', 'claw, 16 oz'],
    );
    assert.deepEqual(
      [item.quantity, item.unit_cost, item.unit_price, item.low_stock],
      [12, 2.5, 4, 5],
    );

    assert.deepEqual(await page.stats(), [
      ['12', 'On hand', false],
      ['$30.00', 'Stock value (cost)', false],
      ['$48.00', 'Retail value', false],
      ['OK', 'Status', false],
    ]);
    assert.equal(await page.text('#logBox'), 'No movements yet.');
    assert.equal(await page.value('fAdjQty'), '1');
    assert.ok(await page.button('Delete', 'mainArea'));
    assert.deepEqual(await page.sidebarRows(), [
      {
        name: ' Hammer ',
        qty: '12',
        badge: 'qty-badge',
        sub: 'HM-1 · Tools',
        value: '$30.00',
        active: true,
      },
    ]);
    assert.deepEqual(await page.counts(), ['1', '0', '0']);
    await page.screenshot('editor');
  });

  await t.test('an emptied number field is saved as 0', async () => {
    await page.type('fLow', '');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    await waitFor(async () => (await app.ok('get_item', { id: hammerId })).low_stock === 0, {
      what: 'the threshold to be 0',
    });
    await page.type('fLow', '5');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
  });

  await t.test('quick adjustments move stock in and out and list the movements', async () => {
    // The typed sign is ignored: the button sets the direction.
    await page.type('fAdjQty', '-3');
    await page.type('fAdjReason', 'sold 3');
    await page.redrawn(() => page.press('− Out'));
    await page.toast('Stock updated');
    await waitFor(async () => (await page.movements()).length === 1, { what: 'one movement' });
    assert.equal((await page.stats())[0][0], '9');
    assert.equal(await page.value('fAdjQty'), '1', 'the editor was drawn again');
    assert.equal(await page.value('fAdjReason'), '');

    await page.type('fAdjQty', '2.5');
    await page.type('fAdjReason', 'delivery');
    await page.redrawn(() => page.press('+ In'));
    await page.toast('Stock updated');
    await waitFor(async () => (await page.movements()).length === 2, { what: 'two movements' });

    const rows = await page.movements();
    assert.deepEqual(rows[0].slice(0, 2), [
      ['delivery', ''],
      ['+2.5', 'pos'],
    ]);
    assert.deepEqual(rows[1].slice(0, 2), [
      ['sold 3', ''],
      ['-3', 'neg'],
    ]);
    // The time on the computer's own clock, to the minute.
    assert.match(rows[0][2][0], /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
    assert.equal((await page.stats())[0][0], '11.5');
    assert.equal((await page.sidebarRows())[0].qty, '11.5');

    for (const typed of ['0', '']) {
      await page.type('fAdjQty', typed);
      await page.press('+ In');
      await page.toast('Enter a quantity');
    }
    assert.equal((await app.ok('get_log', { id: hammerId })).length, 2, 'nothing was sent');
  });

  await t.test('the status follows the threshold: low, then out in red', async () => {
    await page.type('fAdjQty', '6.5');
    await page.redrawn(() => page.press('− Out'));
    await page.toast('Stock updated');
    await waitFor(async () => (await page.stats())[0][0] === '5', { what: 'quantity 5' });
    assert.deepEqual((await page.stats())[3], ['Low', 'Status', false]);
    assert.equal((await page.sidebarRows())[0].badge, 'qty-badge low');
    assert.deepEqual(await page.counts(), ['1', '1', '0']);

    await page.type('fAdjQty', '5');
    await page.redrawn(() => page.press('− Out'));
    await waitFor(async () => (await page.stats())[0][0] === '0', { what: 'quantity 0' });
    assert.deepEqual((await page.stats())[3], ['Out', 'Status', true]);
    assert.equal((await page.sidebarRows())[0].badge, 'qty-badge out');
    assert.deepEqual(await page.counts(), ['1', '0', '1']);
  });

  await t.test('search matches name, SKU and category and the tabs narrow it', async () => {
    await page.seed([
      { name: 'Cable', quantity: 4, low_stock: 5, unit_cost: 1 },
      { name: 'Drill', sku: 'AB-7', quantity: 10, unit_cost: 30 },
      { name: 'Marker', category: 'Tabs', quantity: 0 },
      { name: 'Paper', supplier: 'Abbot', notes: 'about A4', quantity: 3, low_stock: 3 },
    ]);
    assert.deepEqual(await page.sidebarNames(), [' Hammer ', 'Cable', 'Drill', 'Marker', 'Paper']);
    assert.deepEqual(await page.counts(), ['5', '2', '2']);
    const rows = await page.sidebarRows();
    assert.deepEqual(
      rows.map((r) => [r.sub, r.value]),
      [
        ['HM-1 · Tools', '$0.00'],
        ['—', '$4.00'],
        ['AB-7', '$300.00'],
        ['— · Tabs', '$0.00'],
        ['—', '$0.00'],
      ],
    );

    const search = await page.find('#searchInput');
    await search.sendKeys('AB');
    assert.deepEqual(await page.sidebarNames(), ['Cable', 'Drill', 'Marker']);
    await search.sendKeys(' ');
    assert.equal(await page.text('#itemList'), 'No items match.');
    assert.deepEqual(await page.counts(), ['5', '2', '2'], 'chips count every item');

    await page.type('searchInput', 'a');
    await page.tab('low');
    assert.deepEqual(await page.sidebarNames(), ['Cable', 'Paper']);
    assert.deepEqual(
      await app.script(() =>
        [...document.querySelectorAll('.status-tab.active')].map((b) => b.dataset.filter),
      ),
      ['low'],
    );
    await page.tab('out');
    assert.deepEqual(await page.sidebarNames(), [' Hammer ', 'Marker']);
    await page.type('searchInput', 'mark');
    assert.deepEqual(await page.sidebarNames(), ['Marker']);
    await page.tab('all');
    assert.deepEqual(await page.sidebarNames(), ['Marker']);
    await page.type('searchInput', '');
    assert.deepEqual(await page.sidebarNames(), [' Hammer ', 'Cable', 'Drill', 'Marker', 'Paper']);
  });

  await t.test('opening one item and at once another never shows the first one’s movements', async () => {
    const [cable, drill] = (await app.ok('list_items')).filter((i) =>
      ['Cable', 'Drill'].includes(i.name),
    );
    await app.ok('adjust_stock', { id: cable.id, change: 1, reason: 'cable movement' });
    await app.ok('adjust_stock', { id: drill.id, change: 1, reason: 'drill movement' });
    await app.script(() => {
      window.__seen = [];
      new MutationObserver(() => {
        const box = document.getElementById('logBox');
        if (box) window.__seen.push([document.getElementById('fName').value, box.textContent]);
      }).observe(document.getElementById('mainArea'), { childList: true, subtree: true });
    });
    await app.inPage('views/item-editor.js', (editor, a, b) => {
      editor.loadItem(a);
      editor.loadItem(b);
    }, cable.id, drill.id);
    await waitFor(async () => (await page.movements()).length === 1, { what: 'the movements' });
    await sleep(300);
    const seen = await app.script(() => window.__seen);
    assert.equal(await page.value('fName'), 'Drill');
    assert.match(await page.text('#logBox'), /drill movement/);
    for (const [name, log] of seen) {
      if (name === 'Drill') assert.doesNotMatch(log, /cable movement/);
    }
  });

  await t.test('a save the store refuses shows the store’s own words and keeps the typing', async () => {
    await page.redrawn(() => page.clickRow('Cable'));
    await waitFor(async () => (await page.value('fName')) === 'Cable', { what: 'Cable' });
    const notesBefore = await page.value('fNotes');
    await page.type('fNotes', 'typed but not stored');
    const lock = await lockStore(app.home.dbPath);
    try {
      await page.press('Save Item');
      await page.toast("The store is busy with another program's work; try again in a moment", 40000);
    } finally {
      await lock.release();
    }
    assert.equal(await page.value('fNotes'), 'typed but not stored');
    assert.equal(await page.value('fName'), 'Cable');
    // Back to what is stored, so leaving the editor asks nothing below.
    await page.type('fNotes', notesBefore);
  });

  await t.test('saving an item deleted meanwhile says so and keeps the typing', async () => {
    await page.press('+ New item');
    await page.type('fName', 'Ghost');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    const ghost = (await app.ok('list_items')).find((it) => it.name === 'Ghost');
    await app.ok('delete_item', { id: ghost.id });
    await page.type('fNotes', 'typed after it went');
    await page.press('Save Item');
    await page.toast('No such item');
    assert.equal(await page.value('fName'), 'Ghost');
    assert.equal(await page.value('fNotes'), 'typed after it went');
    assert.equal((await app.ok('list_items')).find((it) => it.name === 'Ghost'), undefined, 'not made again');
    await page.type('fNotes', '');
    // Back to where the next test begins.
    await page.redrawn(() => page.clickRow('Cable'));
    await waitFor(async () => (await page.value('fName')) === 'Cable', { what: 'Cable' });
  });

  await t.test('while another program locks the store, opening, adjusting and deleting fail plainly', async () => {
    const before = await app.ok('list_items');
    const lock = await lockStore(app.home.dbPath);
    try {
      await page.clickRow('Drill');
      await page.toast('Could not open item', 40000);
      assert.equal(await page.value('fName'), 'Cable', 'the editor stays');
      assert.equal((await page.sidebarRows()).find((r) => r.active).name, 'Cable');

      await page.press('+ In');
      await page.toast('Update failed', 40000);

      await page.press('Delete', 'mainArea');
      await page.dialog('Delete this item?', true);
      await page.toast('Delete failed', 40000);
      assert.equal(await page.value('fName'), 'Cable');
    } finally {
      await lock.release();
    }
    assert.deepEqual(await app.ok('list_items'), before);
  });

  await t.test('deleting asks first, then shows the empty state', async () => {
    await page.redrawn(() => page.clickRow('Paper'));
    await waitFor(async () => (await page.value('fName')) === 'Paper', { what: 'Paper' });
    await page.press('Delete', 'mainArea');
    await page.dialog('Delete this item?', false);
    assert.equal(await page.value('fName'), 'Paper', 'declining keeps the editor');
    assert.equal((await app.ok('list_items')).length, 5);

    await page.press('Delete', 'mainArea');
    await page.dialog('Delete this item?', true);
    await page.toast('Deleted');
    assert.equal(await page.text('#mainArea .empty-state__text'), 'Item deleted');
    assert.deepEqual(await page.sidebarNames(), [' Hammer ', 'Cable', 'Drill', 'Marker']);
    assert.deepEqual(await page.counts(), ['4', '1', '2']);
  });

  await t.test('a toast stays 2400 ms and a second one is cut short by the first timer', async () => {
    await waitFor(
      () => app.script(() => !document.getElementById('toast').classList.contains('show')),
      { what: 'the last toast to go' },
    );
    await sleep(2500); // timers of earlier toasts that were taken over are still running
    await page.watchClasses('toast');
    await app.inPage('ui/ui.js', (ui) => {
      ui.showToast('first');
      setTimeout(() => ui.showToast('second'), 1000);
    });
    await sleep(3000);
    const log = await page.classLog();
    // A second add or remove of the class is recorded too, so take the first
    // time it was shown and the first time it went.
    const shownAt = log.find(([, cls]) => cls.includes('show'))[0];
    const [hiddenAt, , textWhenHidden] = log.find(([, cls]) => !cls.includes('show'));
    const visibleFor = hiddenAt - shownAt;
    assert.ok(visibleFor >= 2390 && visibleFor < 2600, `visible for ${visibleFor} ms`);
    assert.equal(textWhenHidden, 'second', 'the first timer hid the second message');
    const opacity = await app.script(() => getComputedStyle(document.getElementById('toast')).opacity);
    assert.equal(opacity, '0');
  });
});

test('stored markup is shown as text and never runs', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const attack = (field) => `<img src=x onerror="window.__ran=(window.__ran||[]).concat('${field}')">${field}&amp;`;

  await page.seed([
    {
      name: attack('name'),
      sku: attack('sku'),
      category: attack('category'),
      supplier: attack('supplier'),
      notes: attack('notes'),
      quantity: 0,
      unit_cost: 1,
    },
  ]);
  const [item] = await app.ok('list_items');
  await app.ok('adjust_stock', { id: item.id, change: 2, reason: attack('reason') });
  await app.ok('adjust_stock', { id: item.id, change: -2, reason: '"><script>window.__ran=1</script>' });
  await app.ok('save_business', { business: { name: attack('business'), email: attack('email'), currency: 'USD' } });
  await page.reload();

  await t.test('in the sidebar row', async () => {
    const [row] = await page.sidebarRows();
    assert.equal(row.name, attack('name'));
    assert.equal(row.sub, `${attack('sku')} · ${attack('category')}`);
  });

  await t.test('in the editor fields and the movements', async () => {
    await page.redrawn(() => page.clickRow('<img'));
    await waitFor(async () => (await page.movements()).length === 2, { what: 'the movements' });
    for (const [id, field] of [
      ['fName', 'name'],
      ['fSku', 'sku'],
      ['fCat', 'category'],
      ['fSup', 'supplier'],
      ['fNotes', 'notes'],
    ]) {
      assert.equal(await page.value(id), attack(field), id);
    }
    const rows = await page.movements();
    assert.equal(rows[0][0][0], '"><script>window.__ran=1</script>');
    assert.equal(rows[1][0][0], attack('reason'));
  });

  await t.test('in the report and the receive dialog', async () => {
    await page.press('Reports');
    assert.equal(await page.text('#mainArea .cat-table tbody td'), attack('category'));
    assert.equal(
      await page.text('#reorderList .reorder-name'),
      `${attack('name')} · ${attack('supplier')}`,
    );
    await page.press('Receive');
    assert.equal(await page.text('#recvList .recv-row__name'), attack('name'));
    assert.equal(await page.text('#recvList .recv-row__meta'), `On hand: 0 · ${attack('sku')}`);
    await page.press('Cancel', 'receiveModal');
  });

  await t.test('in the business dialog', async () => {
    await page.press('Business');
    assert.equal(await page.value('bizName'), attack('business'));
    assert.equal(await page.value('bizEmail'), attack('email'));
    await page.press('Cancel', 'bizModal');
  });

  await t.test('no image element was made from stored text and no script ran', async () => {
    await sleep(300);
    assert.equal(await app.script(() => window.__ran), null);
    assert.equal(await app.script(() => document.querySelectorAll('img, script:not([src])').length), 0);
  });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  installTestBrowser, launch, makeHome, sleep, visibleWindows, waitFor, waitForNewWindow, xdotool,
} = require('../lib/app');

const HEADER = 'Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,Notes\r\n';

// Starts export_csv in the page without waiting; the answer lands in a global.
function startExport(done) {
  window.exportAnswer = undefined;
  window.corvantisBridge.invoke('export_csv').then(
    (value) => { window.exportAnswer = { ok: value }; },
    (error) => { window.exportAnswer = { err: error }; },
  );
  done();
}

test('export through the GTK save dialog', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const outDir = fs.mkdtempSync(path.join(app.home.root, 'exports-'));

  await app.ok('save_item', {
    item: { name: 'Widget, large', sku: 'W-1', quantity: 3, unit_cost: 1.25, unit_price: 2, notes: 'say "hi"' },
  });
  const expected = `${HEADER}"Widget, large",W-1,,3,1.25,2,0,3.75,,"say ""hi"""\r\n`;

  // Opens the dialog, lets check() run while it is open, then types keys.
  async function exportWith(keys, check) {
    const before = await visibleWindows();
    await app.asyncScript(startExport);
    await waitForNewWindow(before);
    if (check) await check();
    assert.equal(await app.script(() => window.exportAnswer), null, 'answered before the dialog closed');
    for (const step of keys) await xdotool(...step);
    return waitFor(() => app.script(() => window.exportAnswer), { what: 'the export answer' });
  }

  await t.test('a name typed without extension gets .csv and the file is written', async () => {
    const target = path.join(outDir, 'stock');
    const answer = await exportWith(
      [['key', 'ctrl+a'], ['type', '--delay', '10', target], ['key', 'Return']],
      async () => {
        // The page is served while the dialog is open.
        const list = await app.ok('list_items');
        assert.equal(list.length, 1);
      },
    );
    assert.deepEqual(answer, { ok: `${target}.csv` });
    assert.equal(fs.readFileSync(`${target}.csv`, 'utf8'), expected);
  });

  // GTK 3 replaces without a word unless told to ask, and ".csv" is added to
  // a name typed without it: in both cases the file that would be replaced
  // is asked about before anything is written, and Cancel leads back to the
  // save dialog holding the name that would be written.
  const replacing = [
    { typed: 'existing.csv', written: 'existing.csv' },
    { typed: 'report', written: 'report.csv' },
  ];
  for (const { typed, written } of replacing) {
    await t.test(`typing "${typed}" over an existing "${written}" asks first`, async () => {
      const target = path.join(outDir, written);
      const old = 'old content that is much longer than the export\n'.repeat(50);
      fs.writeFileSync(target, old);

      const before = await visibleWindows();
      await app.asyncScript(startExport);
      const chooser = await waitForNewWindow(before);
      await xdotool('key', 'ctrl+a');
      await xdotool('type', '--delay', '10', path.join(outDir, typed));
      await xdotool('key', 'Return');
      const question = await waitForNewWindow([...before, chooser], { minSize: 100 });
      assert.equal(await app.script(() => window.exportAnswer), null, 'answered before the question');

      await xdotool('key', 'Escape');
      await waitFor(async () => !(await visibleWindows()).includes(question), { what: 'the question to close' });
      assert.equal(fs.readFileSync(target, 'utf8'), old);
      assert.equal(await app.script(() => window.exportAnswer), null, 'answered after Cancel');

      const again = await waitForNewWindow(before);
      await xdotool('key', 'Return');
      await waitForNewWindow([...before, again], { minSize: 100 });
      await xdotool('key', 'Return'); // Replace is the question's default
      const answer = await waitFor(() => app.script(() => window.exportAnswer), { what: 'the export answer' });
      assert.deepEqual(answer, { ok: target });
      assert.equal(fs.readFileSync(target, 'utf8'), expected);
    });
  }

  await t.test('Escape cancels: the answer is null and no file is written', async () => {
    const before = fs.readdirSync(outDir).sort();
    const answer = await exportWith([['key', 'Escape']]);
    assert.deepEqual(answer, { ok: null });
    assert.deepEqual(fs.readdirSync(outDir).sort(), before);
  });
});

test('open_url hands the address to the default handler', async (t) => {
  const home = makeHome('url');
  const opened = installTestBrowser(home);
  const app = await launch({ home });
  t.after(() => app.quit());

  await t.test('the handler receives the address unchanged', async () => {
    const url = 'https://example.com/corvantis?from=inventory&x=%20y#part';
    assert.deepEqual(await app.call('open_url', { url }), { ok: null });
    const got = await waitFor(() => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'), {
      what: 'the test browser to run',
    });
    assert.equal(got, url);
  });

  await t.test('an address nothing can open fails with the facility text', async () => {
    const answer = await app.call('open_url', { url: 'corvantis-no-such-scheme:thing' });
    assert.equal(answer.type, 'string');
    assert.ok(answer.err.length > 0);
    await sleep(200);
  });
});

'use strict';
// The top bar tells that a count is open and how far it has got: the Count
// button keeps its label and a mark beside it gives the lines counted, from
// the store's draft at the start and with every line counted, removed,
// applied or discarded.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// The mark as a person sees it: its text, or null while it is hidden.
const mark = (app) =>
  app.script(() => {
    const el = document.getElementById('countMark');
    return el.offsetParent === null ? null : el.textContent;
  });

async function markIs(app, text) {
  await waitFor(async () => (await mark(app)) === text, { what: `the count mark ${JSON.stringify(text)}` });
}

// Scans code into the count's scan field as a scanner types it.
async function scan(page, code) {
  await page.find('#countScan').sendKeys(code, Key.ENTER);
}

test('the top bar marks an open count with its lines', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const ids = await page.seed([
    { name: 'Apple', sku: 'AP-1', quantity: 4 },
    { name: 'Bolt', sku: 'BO-6', quantity: 20 },
    { name: 'Chisel', sku: 'CH-2', quantity: 3 },
  ]);

  await t.test('no mark while no count is open; the buttons keep their labels', async () => {
    assert.equal(await mark(app), null);
    const labels = await app.script(() =>
      [...document.querySelectorAll('.topbar-actions button')].map((b) => b.textContent),
    );
    assert.ok(labels.includes('Count'), JSON.stringify(labels));
  });

  await t.test('each scanned line counts in the mark; a scan again does not', async () => {
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    await scan(page, 'ap-1');
    await markIs(app, '1 line');
    await scan(page, 'BO-6');
    await scan(page, 'AP-1');
    await markIs(app, '2 lines');
    await scan(page, 'ch-2');
    await markIs(app, '3 lines');
    assert.equal(
      await app.script(() => document.querySelector('[data-action="showCount"]').getAttribute('aria-describedby')),
      'countMark',
      'the mark describes the Count button',
    );
  });

  await t.test('a removed line leaves the mark', async () => {
    await page.find(`#countLines button[data-id="${ids[1]}"]`).click();
    await markIs(app, '2 lines');
  });

  await t.test('the mark stays while other views are shown, and comes back from the store', async () => {
    await page.press('Reports');
    assert.equal(await mark(app), '2 lines');
    await page.reload();
    await markIs(app, '2 lines');
    assert.equal((await app.ok('get_count')).lines.length, 2);
  });

  await t.test('clicking the mark opens the count', async () => {
    await page.find('#countMark').click();
    await waitFor(() => page.exists('#countLines .count-row'), { what: 'the count view' });
  });

  await t.test('applying ends the count and the mark', async () => {
    const applying = page.press('Apply count');
    await page.dialog('Book 2 differences as stock movements?');
    await applying;
    await markIs(app, null);
    assert.equal((await app.ok('get_count')).started, null);
  });

  await t.test('a new count shows again; discarding ends it', async () => {
    await scan(page, 'BO-6');
    await markIs(app, '1 line');
    const discarding = page.press('Discard count');
    await page.dialog('Discard this count? Every counted line is dropped; no stock changes.');
    await discarding;
    await markIs(app, null);
  });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  installTestBrowser, launch, makeHome, visibleWindows, waitFor, waitForNewWindow, xdotool,
} = require('../lib/app');
const { Page, lockStore } = require('../lib/page');

test('export from the page and the footer link', async (t) => {
  const home = makeHome('page-desktop');
  const opened = installTestBrowser(home);
  const app = await launch({ home, busyTimeoutMs: 3000 });
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([{ name: 'Widget', quantity: 2, unit_cost: 1.5 }]);

  // Presses the button, waits for the save dialog, then types keys into it.
  async function exportWith(press, keys) {
    const before = await visibleWindows();
    await press();
    await waitForNewWindow(before);
    for (const step of keys) await xdotool(...step);
  }

  await t.test('the footer link opens the product page in the default browser', async () => {
    await (await page.find('.sidebar-foot a')).click();
    const url = await waitFor(() => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'), {
      what: 'the test browser to run',
    });
    assert.equal(url, 'https://corvantis.example/inventory');
  });

  await t.test('Export saves where the user says and tells the full path', async () => {
    const target = path.join(home.root, 'stock-list.csv');
    await exportWith(() => page.press('Export'), [
      ['key', 'ctrl+a'],
      ['type', '--delay', '10', target],
      ['key', 'Return'],
    ]);
    await page.toast(`Saved: ${target}`);
    assert.match(fs.readFileSync(target, 'utf8'), /^Name,SKU,.*\r\nWidget,/);
  });

  await t.test('closing the dialog from the report button says the export was cancelled', async () => {
    await page.press('Reports');
    await exportWith(() => page.press('Export CSV', 'mainArea'), [['key', 'Escape']]);
    await page.toast('Export cancelled');
  });

  await t.test('an export the store cannot read says it failed', async () => {
    const lock = await lockStore(home.dbPath);
    try {
      await page.press('Export');
      await page.toast('Export failed', 40000);
    } finally {
      await lock.release();
    }
  });
});

'use strict';
// The import's errors and warnings under German: "line N: …" in German with
// the line kept, the problems in the program's German words, and what the
// file says (a column's name, a cell) kept as it was.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page } = require('../lib/page');

test("the import's lines are listed in the shop's language, values kept", async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([{ name: 'Bolt', sku: 'B-1', quantity: 10 }]);
  await app.ok('save_language', { language: 'de' });
  await page.reload();
  const german = (await app.ok('interface_texts', { language: 'de' })).texts;
  const de = (text, values = {}) => {
    assert.ok(typeof german[text] === 'string' && german[text] !== text, `German for ${text}`);
    return german[text].replace(/\{(\w+)\}/gu, (whole, name) => (name in values ? String(values[name]) : whole));
  };

  const file = path.join(fs.mkdtempSync(path.join(app.home.root, 'files-')), 'bad.csv');
  fs.writeFileSync(file, 'Name,SKU,Qty\r\nWasher,W-1,about 5\r\n,X-9,1\r\n');
  const before = await visibleWindows();
  await app.script(() => document.querySelector('[data-action="openImport"]').click());
  const dialog = await waitForNewWindow(before);
  // Typed again until the dialog takes it (its keys may not be ready at once).
  await waitFor(
    async () => {
      await xdotool('key', 'ctrl+l');
      await xdotool('key', 'ctrl+a');
      await xdotool('type', '--delay', '10', file);
      await xdotool('key', 'Return');
      return waitFor(async () => !(await visibleWindows()).includes(dialog), { timeout: 3000 }).then(
        () => true,
        () => false,
      );
    },
    { timeout: 60000, interval: 0, what: 'the open dialog to take the file' },
  );
  const errors = () =>
    app.script(() => [...document.querySelectorAll('#importErrors li')].map((li) => li.textContent));
  await waitFor(async () => (await errors()).length === 2, { timeout: 20000, what: 'the preview with its errors' });
  assert.deepEqual(await errors(), [
    // The file's column and cell as they came, in the program's German words.
    de('line {line}: {problem}', {
      line: 2,
      problem: de('{column} "{value}" is not a number', { column: 'Qty', value: 'about 5' }),
    }),
    de('line {line}: {problem}', { line: 3, problem: de('a new item needs a name') }),
  ]);
});

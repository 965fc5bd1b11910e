'use strict';
// Labels through GTK's own print dialog: the dialog opens for print_labels,
// the page is served while it is open, and cancelling answers "cancelled"
// with nothing written. (Driving the dialog on to its "Print to File"
// printer is not done yet: the core's tests read the same drawing as PDF.)
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');

// Starts print_labels in the page without waiting; the answer lands in a global.
function startPrint(args, done) {
  window.printAnswer = undefined;
  window.corvantisBridge.invoke('print_labels', args).then(
    (value) => { window.printAnswer = { ok: value }; },
    (error) => { window.printAnswer = { err: error }; },
  );
  done();
}

// Every PDF file under dir.
function pdfsUnder(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name.endsWith('.pdf')) found.push(path.join(entry.path, entry.name));
  }
  return found;
}

test('the GTK print dialog opens for labels and cancels', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const id = await app.ok('save_item', { item: { name: 'Olive oil', sku: '4006381333931', quantity: 2 } });
  const args = { labels: [{ id, copies: 2 }], sheet: 'roll-62x29' };

  const before = await visibleWindows();
  await app.asyncScript(startPrint, args);
  await waitForNewWindow(before);
  assert.equal(await app.script(() => window.printAnswer), null, 'answered before the dialog closed');
  const sheets = await app.ok('list_label_sheets');
  assert.equal(sheets.length, 6, 'the page is served while the dialog is open');
  await xdotool('key', 'Escape');
  const answer = await waitFor(() => app.script(() => window.printAnswer), { what: 'the print answer' });
  assert.deepEqual(answer, { ok: 'cancelled' });
  assert.deepEqual(pdfsUnder(app.home.root), []);
});

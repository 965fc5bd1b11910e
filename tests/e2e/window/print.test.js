'use strict';
// Labels printed through GTK's own print dialog, to its "Print to File"
// printer, and the file read back by poppler and zbar.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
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

test('labels print through the GTK print dialog to a file', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const id = await app.ok('save_item', { item: { name: 'Olive oil', sku: '4006381333931', quantity: 2 } });
  const args = { labels: [{ id, copies: 2 }], sheet: 'roll-62x29' };

  // Cancelled: nothing printed, the page told so.
  let before = await visibleWindows();
  await app.asyncScript(startPrint, args);
  await waitForNewWindow(before);
  assert.equal(await app.script(() => window.printAnswer), null, 'answered before the dialog closed');
  await xdotool('key', 'Escape');
  let answer = await waitFor(() => app.script(() => window.printAnswer), { what: 'the print answer' });
  assert.deepEqual(answer, { ok: 'cancelled' });
  assert.deepEqual(pdfsUnder(app.home.root), []);

  // Printed to the file printer the dialog offers, with its default file.
  before = await visibleWindows();
  await app.asyncScript(startPrint, args);
  await waitForNewWindow(before);
  await xdotool('key', 'Return');
  answer = await waitFor(() => app.script(() => window.printAnswer), {
    what: 'the print answer',
    timeout: 20000,
  });
  assert.deepEqual(answer, { ok: 'printed' });
  const [pdf] = await waitFor(() => {
    const files = pdfsUnder(app.home.root).filter((f) => fs.statSync(f).size > 0);
    return files.length ? files : null;
  }, { what: 'the printed file' });

  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, /Pages:\s+2\n/);
  const [, w, h] = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  assert.equal(Math.round((Number(w) / 72) * 25.4), 62);
  assert.equal(Math.round((Number(h) / 72) * 25.4), 29);
  const image = path.join(app.home.root, 'page');
  execFileSync('pdftoppm', ['-r', '300', '-gray', '-png', '-singlefile', '-f', '2', '-l', '2', pdf, image]);
  const read = execFileSync('zbarimg', ['-q', `${image}.png`], { encoding: 'utf8' });
  assert.equal(read, 'EAN-13:4006381333931\n');
});

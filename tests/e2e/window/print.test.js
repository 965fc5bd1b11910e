'use strict';
// Labels and an order through GTK's own print dialog: the dialog opens, the
// page is served while it is open, cancelling answers "cancelled" with
// nothing written, and its "Print to File" printer, chosen with the mouse as
// a user does, writes what pdftotext and zbarimg read back.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page } = require('../lib/page');

// Starts a printing command in the page without waiting; the answer lands in a global.
function startPrint(command, args, done) {
  window.printAnswer = undefined;
  window.corvantisBridge.invoke(command, args).then(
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
  await app.asyncScript(startPrint, 'print_labels', args);
  await waitForNewWindow(before);
  assert.equal(await app.script(() => window.printAnswer), null, 'answered before the dialog closed');
  const sheets = await app.ok('list_label_sheets');
  assert.equal(sheets.length, 6, 'the page is served while the dialog is open');
  await xdotool('key', 'Escape');
  const answer = await waitFor(() => app.script(() => window.printAnswer), { what: 'the print answer' });
  assert.deepEqual(answer, { ok: 'cancelled' });
  assert.deepEqual(pdfsUnder(app.home.root), []);
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// In the open print dialog: clicks the "Print to File" row of the printer
// list (its first row, at the top left of the list), then double-clicks it,
// which prints as the Print button does.
async function printToFile(dialog) {
  await xdotool('mousemove', '--window', dialog, 83, 86);
  await xdotool('click', 1);
  // The dialog grows to show the file's name and format once a printer is chosen.
  await sleep(500);
  await xdotool('mousemove', '--window', dialog, 83, 86);
  await xdotool('click', '--repeat', 2, '--delay', 80, 1);
}

test('the print dialog prints labels and an order to a file', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const output = path.join(app.home.root, 'output.pdf');
  const id = await app.ok('save_item', { item: { name: 'Olive oil', sku: '4006381333931', quantity: 2, low_stock: 5, unit_cost: 4.5 } });

  await t.test('labels: the barcode is read back from the printed page', async () => {
    const before = await visibleWindows();
    await app.asyncScript(startPrint, 'print_labels', { labels: [{ id, copies: 1 }], sheet: 'roll-62x29' });
    const dialog = await waitForNewWindow(before);
    await printToFile(dialog);
    const answer = await waitFor(() => app.script(() => window.printAnswer), { timeout: 30000, what: 'the print answer' });
    assert.deepEqual(answer, { ok: 'printed' });
    await waitFor(() => fs.existsSync(output) && fs.statSync(output).size > 0, { what: 'the printed file' });
    const png = path.join(app.home.root, 'label');
    execFileSync('pdftoppm', ['-r', '300', '-png', '-singlefile', output, png]);
    const read = execFileSync('zbarimg', ['--quiet', '--raw', `${png}.png`], { encoding: 'utf8' });
    assert.equal(read.trim(), '4006381333931');
    fs.rmSync(output);
  });

  await t.test('an order: its number, line and total on the printed page', async () => {
    const order = await app.ok('save_order', { order: { supplier: 'Acme', lines: [{ id, quantity: 12, unit_cost: 4.5 }] } });
    const before = await visibleWindows();
    await app.asyncScript(startPrint, 'print_order', { id: order });
    const dialog = await waitForNewWindow(before);
    await printToFile(dialog);
    const answer = await waitFor(() => app.script(() => window.printAnswer), { timeout: 30000, what: 'the print answer' });
    assert.deepEqual(answer, { ok: 'printed' });
    await waitFor(() => fs.existsSync(output) && fs.statSync(output).size > 0, { what: 'the printed file' });
    const text = execFileSync('pdftotext', ['-layout', output, '-'], { encoding: 'utf8' });
    for (const expected of ['Purchase order PO-0001', 'To: Acme', '4006381333931', 'Olive oil', '12', '$54.00']) {
      assert.ok(text.includes(expected), `${expected} in:\n${text}`);
    }
  });

  await t.test('the report from its Print… button, with the reorder list', async () => {
    fs.rmSync(output, { force: true });
    const page = new Page(app);
    await page.reload();
    await page.press('Reports');
    await waitFor(() => page.exists('[data-action="printReport"]'), { what: 'the report' });
    const before = await visibleWindows();
    await page.press('Print…', 'mainArea');
    const dialog = await waitForNewWindow(before);
    await printToFile(dialog);
    await page.toast('Report sent to the printer', 30000);
    const text = execFileSync('pdftotext', ['-layout', output, '-'], { encoding: 'utf8' });
    for (const expected of ['Inventory report', 'Olive oil', 'Page 1 of 1']) {
      assert.ok(text.includes(expected), `${expected} in:\n${text}`);
    }
  });
});

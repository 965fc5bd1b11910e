'use strict';
// The labels dialog in the window: from the item editor with copies at the
// quantity on hand, skipping used labels on a part-used sheet, saved through
// the real save dialog and read back by a barcode decoder; from the list with
// a note for the items that have no SKU and the code of each item with
// several chosen row by row, read back by the decoder.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launch, makeHome, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Key } = require('selenium-webdriver');
const { Page } = require('../lib/page');

test('labels from the editor and from the list', async (t) => {
  const home = makeHome('page-labels');
  const app = await launch({ home });
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Olive oil', sku: '4006381333931', quantity: 3 },
    { name: 'Cable', sku: 'CABLE-1', quantity: 2 },
    { name: 'Loose nails', quantity: 50 },
    {
      name: 'Bolts M8',
      sku: 'BO-24',
      quantity: 1,
      barcodes: [
        { code: '14006381333938', pack: 24 },
        { code: '96385074', pack: 1 },
      ],
    },
    { name: 'Wood glue', sku: 'WG-1', quantity: 4, barcodes: [{ code: '5901234123457', pack: 1 }] },
  ]);
  const px = (mm) => Math.round((mm / 25.4) * 300);
  // What zbar reads in a cell of the 3 × 7 sheet, cut out at 300 dpi.
  const readCell = (pdf, cell) => {
    const x = 7.2 + (cell % 3) * 66.04;
    const y = 15.15 + Math.floor(cell / 3) * 38.1;
    const png = path.join(home.root, `cell-${cell}`);
    execFileSync('pdftoppm', ['-r', '300', '-png', '-singlefile', '-x', px(x), '-y', px(y), '-W', px(63.5), '-H', px(38.1), pdf, png].map(String));
    try {
      return execFileSync('zbarimg', ['--quiet', '--raw', `${png}.png`], { encoding: 'utf8' }).trim();
    } catch (error) {
      if (error.status !== 4) throw error; // 4: no code in the picture
      return '';
    }
  };
  const saveAs = async (target) => {
    const before = await visibleWindows();
    await page.press('Save PDF…', 'labelsModal');
    await waitForNewWindow(before);
    await xdotool('key', 'ctrl+a');
    await xdotool('type', '--delay', '10', target);
    await xdotool('key', 'Return');
    await page.toast('Labels saved', 20000);
  };

  await t.test('Labels… in the editor: copies at the quantity on hand, saved and read back', async () => {
    await page.redrawn(() => page.clickRow('Olive oil'));
    await page.press('Labels…', 'mainArea');
    await waitFor(() => app.script(() => document.getElementById('labelsModal').classList.contains('open')), {
      what: 'the labels dialog',
    });
    assert.equal(await app.script(() => document.querySelector('#labelsList input').value), '3');
    assert.equal(await page.value('labelsSheet'), 'a4-63.5x38.1');
    // Two labels of the sheet were used before.
    await page.type('labelsSkip', '2');
    assert.equal(await page.text('#labelsTotal'), '3 labels on 1 sheet');

    const target = path.join(home.root, 'olive-labels.pdf');
    await saveAs(target);

    // Each of the first six cells: the two skipped ones and the one after
    // the three labels hold nothing.
    const found = [];
    for (let cell = 0; cell < 6; cell++) found.push(readCell(target, cell));
    assert.deepEqual(found, ['', '', '4006381333931', '4006381333931', '4006381333931', '']);
  });

  await t.test('an item with barcodes prints the piece code on its goods, or the code chosen', async () => {
    await page.redrawn(() => page.clickRow('Bolts M8'));
    await page.press('Labels…', 'mainArea');
    await waitFor(() => page.exists('#labelsList select'), { what: 'the code to choose' });
    const select = () =>
      app.script(() => {
        const el = document.querySelector('#labelsList select');
        return { value: el.value, options: [...el.options].map((o) => o.value) };
      });
    assert.deepEqual(await select(), { value: '96385074', options: ['14006381333938', '96385074', 'BO-24'] });
    const piece = path.join(home.root, 'bolt-piece.pdf');
    await saveAs(piece);
    assert.equal(readCell(piece, 0), '96385074');
    // The case's code, chosen: the decoder gives back what find_code finds.
    await page.press('Labels…', 'mainArea');
    await waitFor(() => page.exists('#labelsList select'), { what: 'the code to choose' });
    await app.script(() => {
      const el = document.querySelector('#labelsList select');
      el.value = '14006381333938';
      el.dispatchEvent(new Event('change', { bubbles: true }));
    });
    const caseFile = path.join(home.root, 'bolt-case.pdf');
    await saveAs(caseFile);
    const read = readCell(caseFile, 0);
    assert.equal(read, '14006381333938');
    assert.deepEqual(await app.ok('find_code', { code: read }), { id: await app.inPage('state.js', (m) => m.state.currentId), pack: 24 });
  });

  await t.test('Labels for this list…: one each, a note for an item without a SKU, a code chosen per row', async () => {
    await page.press('Labels for this list…');
    await waitFor(() => app.script(() => document.getElementById('labelsModal').classList.contains('open')), {
      what: 'the labels dialog',
    });
    const rows = await app.script(() =>
      [...document.querySelectorAll('#labelsList .labels-row')].map((row) => {
        const select = row.querySelector('select');
        return [
          row.querySelector('.labels-row__name').textContent,
          row.querySelector('input').value,
          select ? [select.value, ...[...select.options].map((o) => o.value)] : row.querySelector('.labels-row__sku').textContent,
        ];
      }),
    );
    assert.deepEqual(rows, [
      ['Bolts M8', '1', ['96385074', '14006381333938', '96385074', 'BO-24']],
      ['Cable', '1', 'CABLE-1'],
      ['Loose nails', '1', '—'],
      ['Olive oil', '1', '4006381333931'],
      ['Wood glue', '1', ['5901234123457', '5901234123457', 'WG-1']],
    ]);
    assert.equal(await page.text('#labelsNote'), 'No label for Loose nails: it has no SKU.');
    assert.equal(await page.text('#labelsTotal'), '4 labels on 1 sheet');

    // The bolts' case code chosen, the glue left at its piece code; two
    // copies of the glue from the list's own field.
    await app.script(() => {
      const el = document.querySelector('#labelsList select[aria-label$="Bolts M8"]');
      el.value = '14006381333938';
      el.dispatchEvent(new Event('change', { bubbles: true }));
    });
    const glue = await page.find('#labelsList input[aria-label="Labels for Wood glue"]');
    await glue.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await glue.sendKeys('2');
    assert.equal(await page.text('#labelsTotal'), '5 labels on 1 sheet');
    const target = path.join(home.root, 'list-labels.pdf');
    await saveAs(target);
    const found = [];
    for (let cell = 0; cell < 6; cell++) found.push(readCell(target, cell));
    assert.deepEqual(found, ['14006381333938', 'CABLE-1', '4006381333931', '5901234123457', '5901234123457', '']);
  });

  await t.test('Labels for this list…: cancelled, nothing changes', async () => {
    await page.press('Labels for this list…');
    await waitFor(() => app.script(() => document.getElementById('labelsModal').classList.contains('open')), {
      what: 'the labels dialog',
    });
    // Opened again, each row starts from its item's piece code.
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#labelsList select')].map((el) => el.value)),
      ['96385074', '5901234123457'],
    );
    await page.press('Cancel', 'labelsModal');
    await waitFor(
      () => app.script(() => !document.getElementById('labelsModal').classList.contains('open')),
      { what: 'the dialog closed' },
    );
  });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs axe-core in the page over the whole document and answers each
// violation as "rule: target, target…". Colour contrast is a known gap: the
// page keeps its specified colours.
async function audit(app) {
  const has = await app.script(() => typeof window.axe === 'object');
  if (!has) await app.script(AXE_SOURCE);
  const result = await app.asyncScript((done) => {
    window.axe
      .run(document, { rules: { 'color-contrast': { enabled: false } } })
      .then((r) => done(r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)))
      .catch((e) => done([`axe failed: ${e}`]));
  });
  return result;
}

const focused = (app) =>
  app.script(() => {
    const el = document.activeElement;
    return el ? el.id || el.textContent.trim() : null;
  });

// Real keys to whatever has the focus.
const keys = (app, ...sequence) => app.webdriver.actions().sendKeys(...sequence).perform();

test('accessibility of every view and the dialogs by keyboard', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Apple', sku: 'AP-1', category: 'Fruit', quantity: 2, low_stock: 5, unit_cost: 1, supplier: 'Orchard' },
    { name: 'Bolt', sku: 'BO-1', category: 'Tools', quantity: 10, unit_cost: 0.5, unit_price: 1 },
    { name: 'Zinc', category: 'Metal', quantity: 0, unit_cost: 4 },
  ]);
  // Anything the content-security policy refuses while the views are used.
  await app.script(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
  });

  await t.test('the page has one level-one heading, the brand, shown as before', async () => {
    const h1 = await app.script(() =>
      [...document.querySelectorAll('h1')].map((h) => [h.textContent, h.className, getComputedStyle(h).fontSize]),
    );
    assert.deepEqual(h1, [['Corvantis Inventory', 'brand-text', '15px']]);
  });

  const views = [
    ['the list', async () => {}],
    ['the editor of an item', () => page.redrawn(() => page.clickRow('Apple'))],
    ['the new-item editor', () => page.press('+ New item')],
    ['the report', () => page.press('Reports')],
    ['the stock count', async () => {
      await app.ok('set_count', { id: 1, counted: 3 });
      await page.press('Count');
      await waitFor(() => page.exists('#countLines .count-row'), { what: 'the counted lines' });
    }],
    ['the receive dialog', () => page.press('Receive')],
    ['the business dialog', async () => {
      await page.press('Cancel', 'receiveModal');
      await page.press('Business');
    }],
    ['the import preview with its choice of field per column', async () => {
      await page.press('Cancel', 'bizModal');
      const file = path.join(fs.mkdtempSync(path.join(app.home.root, 'files-')), 'stock.csv');
      fs.writeFileSync(file, 'SKU,Name,Colour,In stock [A],In stock [B]\r\nAP-1,Apple,red,3,1\r\n6.93217E+12,Pear,,2,0\r\n');
      await page.chooseInOpenDialog('Import', null, file);
      await waitFor(() => page.exists('#importModal.open #importWarnings li'), { timeout: 20000, what: 'the preview' });
    }],
  ];
  for (const [name, show] of views) {
    await t.test(`axe finds nothing but colour contrast in ${name}`, async () => {
      await show();
      assert.deepEqual(await audit(app), []);
    });
  }
  await page.press('Cancel', 'importModal');

  await t.test('dialogs are labelled modal dialogs', async () => {
    const dialogs = await app.script(() =>
      [...document.querySelectorAll('.modal')].map((m) => [
        m.getAttribute('role'),
        m.getAttribute('aria-modal'),
        document.getElementById(m.getAttribute('aria-labelledby')).textContent,
      ]),
    );
    assert.deepEqual(dialogs, [
      ['dialog', 'true', 'Business Information'],
      ['dialog', 'true', 'Receive stock'],
      ['dialog', 'true', 'Labels'],
      ['dialog', 'true', 'Backups'],
      // Named after the file the import preview above showed.
      ['dialog', 'true', 'Import stock.csv'],
      ['dialog', 'true', 'Attach a code'],
    ]);
  });

  await t.test('a dialog takes the focus, keeps Tab inside, and Escape closes it as Cancel does', async () => {
    const cases = [
      ['Receive', 'receiveModal', 'recvRef'],
      ['Business', 'bizModal', 'bizName'],
    ];
    for (const [button, id, first] of cases) {
      const opener = await page.button(button);
      await opener.click();
      await waitFor(async () => (await focused(app)) === first, { what: `the focus in ${first}` });
      const inside = () => app.script((d) => document.getElementById(d).contains(document.activeElement), id);
      // Tab round the whole dialog, both ways: the focus never leaves it.
      for (const [key, name] of [[Key.TAB, 'Tab'], [Key.chord(Key.SHIFT, Key.TAB), 'Shift+Tab']]) {
        for (let i = 0; i < 12; i++) {
          await keys(app, key);
          assert.ok(await inside(), `${name} ${i + 1} left the ${id} dialog for ${await focused(app)}`);
        }
      }
      // Focus put behind the dialog by a script comes back into it.
      await app.script(() => document.getElementById('searchInput').focus());
      assert.ok(await inside(), `the focus stayed behind the ${id} dialog on ${await focused(app)}`);
      await app.script((f) => document.getElementById(f).focus(), first);
      await page.type(first, 'typed');
      await keys(app, Key.ESCAPE);
      await waitFor(
        () => app.script((d) => !document.getElementById(d).classList.contains('open'), id),
        { what: `${id} to close` },
      );
      assert.equal(await focused(app), button, 'the focus is back on the button that opened it');
      if (id === 'bizModal') {
        // As after Cancel: nothing stored, and the next opening shows what
        // the store holds, never typing that was not saved.
        assert.equal((await app.ok('get_business')).name, 'My Business');
        await opener.click();
        assert.equal(await page.value('bizName'), 'My Business');
        await keys(app, Key.ESCAPE);
      }
    }
  });

  await t.test('Escape with no dialog open changes nothing', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    await page.type('fNotes', 'kept');
    await keys(app, Key.ESCAPE);
    assert.equal(await page.value('fNotes'), 'kept');
  });

  await t.test('nothing the views did was refused by the content-security policy', async () => {
    assert.deepEqual(await app.script(() => window.__violations), []);
  });
});

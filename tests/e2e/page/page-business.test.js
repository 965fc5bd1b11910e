'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, waitFor } = require('../lib/app');
const { Page, lockStore } = require('../lib/page');

// A one-pixel PNG, padded with zero bytes after its end to exactly size bytes.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);
function writePng(dir, name, size) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, Buffer.concat([PIXEL, Buffer.alloc(size - PIXEL.length)]));
  return file;
}
const dataUrl = (file) => `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;

function preview(app) {
  return app.script(() => {
    const box = document.getElementById('logoImg');
    const img = box.querySelector('img');
    return {
      src: img ? img.getAttribute('src') : null,
      text: box.textContent,
      removeShown: document.getElementById('removeLogoBtn').offsetParent !== null,
    };
  });
}

const isOpen = (app) =>
  app.script(() => document.getElementById('bizModal').classList.contains('open'));

test('the business profile: name, e-mail, currency and logo', async (t) => {
  const app = await launch({ busyTimeoutMs: 3000 });
  t.after(() => app.quit());
  const page = new Page(app);
  const [itemId] = await page.seed([{ name: 'Widget', quantity: 3, unit_cost: 2.5 }]);

  await t.test('the dialog opens filled from the stored profile', async () => {
    await page.press('Business');
    assert.equal(await isOpen(app), true);
    assert.equal(await page.value('bizName'), 'My Business');
    assert.equal(await page.value('bizEmail'), '');
    assert.equal(await page.value('bizCurrency'), 'USD');
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#bizCurrency option')].map((o) => o.textContent)),
      ['USD $', 'EUR €', 'GBP £', 'CAD C$', 'AUD A$', 'NGN ₦', 'ZAR R', 'KES KSh', 'GHS GH₵',
        'XOF CFA', 'INR ₹', 'MXN MX$', 'BRL R$', 'JPY ¥', 'PHP ₱'],
    );
    assert.deepEqual(await preview(app), { src: null, text: 'No logo', removeShown: false });
    await page.screenshot('business-dialog');
  });

  await t.test('Cancel stores nothing, and the dialog opens again on what is stored', async () => {
    await page.type('bizName', 'Typed only');
    await page.press('Cancel', 'bizModal');
    assert.equal(await isOpen(app), false);
    assert.equal((await app.ok('get_business')).name, 'My Business');
    await page.press('Business');
    assert.equal(await page.value('bizName'), 'My Business');
    await page.press('Cancel', 'bizModal');
  });

  await t.test('typing is not lost behind "Backups…": it is saved first or the dialog stays', async () => {
    const backupsOpen = () =>
      app.script(() => document.getElementById('backupsModal').classList.contains('open'));
    const question = 'Your changes to the business details are not saved. Save them first?';
    await page.press('Business');
    await page.type('bizName', 'Hilltop Hardware');
    let pressed = page.press('Backups…', 'bizModal');
    pressed.catch(() => {});
    await page.dialog(question, false);
    await pressed;
    assert.deepEqual([await isOpen(app), await backupsOpen()], [true, false]);
    assert.equal(await page.value('bizName'), 'Hilltop Hardware', 'the typing is still there');
    assert.equal((await app.ok('get_business')).name, 'My Business');

    pressed = page.press('Backups…', 'bizModal');
    pressed.catch(() => {});
    await page.dialog(question, true);
    await pressed;
    await waitFor(backupsOpen, { what: 'the backups dialog' });
    assert.equal(await isOpen(app), false);
    assert.equal((await app.ok('get_business')).name, 'Hilltop Hardware');
    await page.press('Close', 'backupsModal');

    // Unchanged fields open Backups without a question.
    await page.press('Business');
    assert.equal(await page.value('bizName'), 'Hilltop Hardware');
    await page.press('Backups…', 'bizModal');
    await waitFor(backupsOpen, { what: 'the backups dialog' });
    await page.press('Close', 'backupsModal');
  });

  await t.test('saving a currency changes the list and the open editor at once', async () => {
    await page.redrawn(() => page.clickRow('Widget'));
    assert.equal((await page.stats())[1][0], '$7.50');
    await page.press('Business');
    await page.type('bizName', 'Corner Shop');
    await page.type('bizEmail', 'not an address');
    await (await page.find('#bizCurrency option[value="EUR"]')).click();
    await page.press('Save', 'bizModal');
    await page.toast('Saved');
    assert.equal(await isOpen(app), false);
    const stored = await app.ok('get_business');
    assert.deepEqual([stored.name, stored.email, stored.currency], ['Corner Shop', 'not an address', 'EUR']);
    assert.equal((await page.sidebarRows())[0].value, '€7.50');
    assert.deepEqual((await page.stats()).slice(1, 3).map((card) => card[0]), ['€7.50', '€0.00']);
    await page.press('Reports');
    assert.equal((await page.stats())[0][0], '€7.50');
    await page.press('Business');
    await (await page.find('#bizCurrency option[value="GBP"]')).click();
    await page.press('Save', 'bizModal');
    await page.toast('Saved');
    assert.equal((await page.stats())[0][0], '£7.50', 'the open report is drawn again');
    await page.press('Business');
    await (await page.find('#bizCurrency option[value="EUR"]')).click();
    await page.press('Save', 'bizModal');
    await page.toast('Saved');
    await page.redrawn(() => page.clickRow('Widget'));
    assert.equal((await page.stats())[1][0], '€7.50');
  });

  await t.test('a failed save keeps the dialog open and the money as it was', async () => {
    await page.press('Business');
    await (await page.find('#bizCurrency option[value="JPY"]')).click();
    const lock = await lockStore(app.home.dbPath);
    try {
      await page.press('Save', 'bizModal');
      await page.toast('Save failed', 40000);
    } finally {
      await lock.release();
    }
    assert.equal(await isOpen(app), true);
    assert.equal((await page.sidebarRows())[0].value, '€7.50');
  });

  const dir = app.home.root;
  const exact = writePng(dir, 'exact.png', 2 * 1024 * 1024);
  const tooBig = writePng(dir, 'too-big.png', 2 * 1024 * 1024 + 1);
  const small = writePng(dir, 'small.png', 600);

  await t.test('a logo of exactly 2 MiB is stored and shown', async () => {
    await page.watchToasts();
    await page.chooseLogoFile(exact);
    await page.toast('Logo uploaded');
    assert.deepEqual(await preview(app), { src: dataUrl(exact), text: '', removeShown: true });
    assert.equal((await app.ok('get_business')).logo, dataUrl(exact));
  });

  await t.test('one byte more is refused with an alert and changes nothing', async () => {
    const sending = page.chooseLogoFile(tooBig);
    await page.dialog('Image too large — keep it under 2MB');
    await sending;
    assert.deepEqual(await preview(app), { src: dataUrl(exact), text: '', removeShown: true });
    assert.equal((await app.ok('get_business')).logo, dataUrl(exact));
  });

  await t.test('removing asks first; declining keeps the logo', async () => {
    await page.press('Remove', 'bizModal');
    await page.dialog('Remove logo?', false);
    assert.equal((await preview(app)).src, dataUrl(exact));
    await page.press('Remove', 'bizModal');
    await page.dialog('Remove logo?', true);
    await waitFor(async () => (await preview(app)).text === 'No logo', { what: 'No logo' });
    assert.deepEqual(await preview(app), { src: null, text: 'No logo', removeShown: false });
    assert.equal((await app.ok('get_business')).logo, '');
  });

  await t.test('an upload the store refuses gets an alert and keeps the preview', async () => {
    const lock = await lockStore(app.home.dbPath);
    try {
      const sending = page.chooseLogoFile(small);
      await page.dialog('Upload failed', true, 40000);
      await sending;
    } finally {
      await lock.release();
    }
    assert.deepEqual(await preview(app), { src: null, text: 'No logo', removeShown: false });
  });

  await t.test('a removal the store refuses keeps the logo and says so', async () => {
    await page.watchToasts();
    await page.chooseLogoFile(small);
    await page.toast('Logo uploaded');
    const lock = await lockStore(app.home.dbPath);
    try {
      await page.press('Remove', 'bizModal');
      await page.dialog('Remove logo?', true);
      await page.toast('Could not remove logo', 40000);
    } finally {
      await lock.release();
    }
    assert.deepEqual(await preview(app), { src: dataUrl(small), text: '', removeShown: true });
    assert.equal((await app.ok('get_business')).logo, dataUrl(small));
    await page.press('Cancel', 'bizModal');
  });

  await t.test('a stored currency outside the table shows as its own code until saved', async () => {
    await app.ok('save_business', { business: { name: 'Corner Shop', email: '', currency: 'CHF' } });
    await page.reload();
    assert.equal((await page.sidebarRows())[0].value, 'CHF7.50');
    await page.press('Business');
    assert.equal(await page.value('bizCurrency'), '', 'no option is chosen');
    await page.press('Save', 'bizModal');
    await page.toast('Saved');
    // The page sends an empty code; the store keeps USD for it.
    assert.equal((await app.ok('get_business')).currency, 'USD');
    assert.equal((await page.sidebarRows())[0].value, '$7.50');
    assert.equal((await app.ok('get_item', { id: itemId })).name, 'Widget');
  });
});

// The first start by keyboard: the name is typed over, phone and address
// are there to fill, Enter saves.
test('the business dialog by keyboard', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const { Key } = require('selenium-webdriver');
  const keys = (...sequence) => app.webdriver.actions().sendKeys(...sequence).perform();

  await page.press('Business');
  assert.equal(await app.script(() => document.activeElement.id), 'bizName');
  await page.watchToasts();
  // Name, currency (left as it is), e-mail, phone, address.
  await keys('Eisenwaren Huber', Key.TAB, Key.TAB, 'info@huber.example', Key.TAB, '+49 30 1234567', Key.TAB);
  await keys('Hauptstr. 5', Key.ENTER, '10115 Berlin');
  assert.equal(await isOpen(app), true, 'Enter in the address starts a line');
  // Back to the phone, where Enter saves.
  await app.webdriver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
  assert.equal(await app.script(() => document.activeElement.id), 'bizPhone');
  await keys(Key.ENTER);
  await page.toast('Saved');
  assert.equal(await isOpen(app), false);
  const stored = await app.ok('get_business');
  assert.deepEqual(
    [stored.name, stored.email, stored.phone, stored.address],
    ['Eisenwaren Huber', 'info@huber.example', '+49 30 1234567', 'Hauptstr. 5\n10115 Berlin'],
  );
  // Open again: what is stored, the name selected.
  await page.press('Business');
  assert.deepEqual(
    await app.script(() => {
      const name = document.getElementById('bizName');
      return [name.selectionStart, name.selectionEnd, document.getElementById('bizAddress').value];
    }),
    [0, 'Eisenwaren Huber'.length, 'Hauptstr. 5\n10115 Berlin'],
  );
  await app.webdriver.manage().window().setRect({ width: 820, height: 520 });
  await waitFor(async () => (await app.script(() => innerWidth)) === 820, { what: 'the window at 820 px' });
  await page.screenshot('narrow/business-820x520');
  const save = await app.script(() => {
    const r = [...document.querySelectorAll('#bizModal button')].find((b) => b.textContent === 'Save').getBoundingClientRect();
    return r.bottom <= innerHeight && r.right <= innerWidth;
  });
  assert.equal(save, true, 'Save is inside the window at 820 x 520');
});

test('the interface language follows the system until the dialog chooses one', async (t) => {
  const app = await launch({ extraEnv: { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: 'fr_FR.UTF-8' } });
  t.after(() => app.quit());
  const page = new Page(app);
  assert.equal(await app.ok('get_language'), 'fr');
  assert.equal(await app.script(() => document.documentElement.lang), 'fr');
  // By what the buttons do: their words are the language's.
  await (await page.find('.topbar [data-action="openBizModal"]')).click();
  assert.equal(await page.value('bizLanguage'), 'fr');
  // Chosen by keyboard: the language is the last field before the buttons.
  await app.script(() => document.getElementById('bizLanguage').focus());
  await app.webdriver.actions().sendKeys('N').perform();
  assert.equal(await page.value('bizLanguage'), 'nl');
  await page.watchToasts();
  await (await page.find('#bizModal [data-action="saveBiz"]')).click();
  // Said in the language just chosen.
  await page.toast((await app.ok('interface_texts', { language: 'nl' })).texts.Saved);
  assert.equal(await app.ok('get_language'), 'nl');
  assert.equal(await app.script(() => document.documentElement.lang), 'nl');
  // Cancel after a change keeps what was saved.
  await (await page.find('.topbar [data-action="openBizModal"]')).click();
  assert.equal(await page.value('bizLanguage'), 'nl');
  await app.script(() => {
    document.getElementById('bizLanguage').value = 'it';
  });
  await (await page.find('#bizModal .modal-actions [data-action="closeBizModal"]')).click();
  assert.equal(await app.ok('get_language'), 'nl');
});

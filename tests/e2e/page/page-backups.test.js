'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('selenium-webdriver');
const { installTestFileManager, makeHome, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { launch } = require('../lib/app');
const { Page } = require('../lib/page');

const sqlite = (file, sql) => execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim();

const isOpen = (app, id) => app.script((i) => document.getElementById(i).classList.contains('open'), id);

function backupRows(app) {
  return app.script(() =>
    [...document.querySelectorAll('#backupList .backup-row')].map((row) => ({
      date: row.querySelector('.backup-row__date').textContent,
      meta: row.querySelector('.backup-row__meta').textContent,
      name: row.querySelector('[data-action="restoreBackup"]').dataset.name,
    })),
  );
}

test('the Backups dialog: back up, restore, delete, a copy and a refused file', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [boltId] = await page.seed([
    { name: 'Bolt', quantity: 10, unit_cost: 0.5 },
    { name: 'Nut', quantity: 4 },
  ]);
  const work = fs.mkdtempSync(path.join(app.home.root, 'files-'));

  // Clicks a button whose action asks a blocking question, answers it, and
  // waits for the click to come back.
  async function pressAndAnswer(label, withinId, question, accept, index = 0) {
    const buttons = [];
    for (const b of await app.webdriver.findElements({ css: `#${withinId} button` })) {
      if ((await b.getText()) === label && (await b.isDisplayed())) buttons.push(b);
    }
    await page.watchToasts();
    const clicking = buttons[index].click();
    clicking.catch(() => {});
    await page.dialog(question, accept);
    await clicking;
  }

  // Starts a command that opens a GTK file dialog, then types into it.
  async function throughFileDialog(label, keys) {
    const before = await visibleWindows();
    await page.press(label, 'backupsModal');
    await waitForNewWindow(before);
    for (const step of keys) await xdotool(...step);
  }

  await t.test('Backups… in the business dialog opens the list', async () => {
    await page.press('Business');
    await page.press('Backups…', 'bizModal');
    assert.equal(await isOpen(app, 'bizModal'), false);
    assert.equal(await isOpen(app, 'backupsModal'), true);
    await waitFor(async () => (await page.text('#backupList')) === 'No backups yet', {
      what: 'the empty list',
    });
    // Where they are kept, for how long, and that a copy elsewhere is wise.
    const note = await app.script(() =>
      [...document.querySelectorAll('#backupsModal .modal-note')].map((p) => p.textContent).join(' '),
    );
    for (const words of ['7 newest daily backups', '30 days', '/backups,', 'same disk', 'Save a copy…']) {
      assert.ok(note.includes(words), `the note says "${words}"`);
    }
  });

  let manual;
  await t.test('Back up now adds a row with date, kind, item count and size', async () => {
    await page.press('Back up now', 'backupsModal');
    await page.toast('Backup made');
    const rows = await waitFor(async () => {
      const r = await backupRows(app);
      return r.length === 1 && r;
    }, { what: 'the new row' });
    [manual] = await app.ok('list_backups');
    const last = await page.text('#backupLast');
    assert.ok(/^Last backup: .+ \(manual\)$/.test(last), last);
    assert.equal(rows[0].name, manual.name);
    assert.match(rows[0].meta, /^Manual · 2 items · 0 movements · \d+ KB$/);
    const localDate = await app.inPage('rules/backup-text.js', (m, c) => m.backupDate(c), manual.created);
    assert.equal(rows[0].date, localDate);
    await page.screenshot('backups-dialog');
  });

  await t.test('Restore asks first, and No changes nothing', async () => {
    await page.press('Close', 'backupsModal');
    await page.redrawn(() => page.clickRow('Bolt'));
    await app.ok('adjust_stock', { id: boltId, change: 5, reason: 'sold back' });
    await app.ok('save_item', { item: { name: 'Washer', quantity: 100 } });
    await page.press('Business');
    await page.press('Backups…', 'bizModal');
    await waitFor(async () => (await backupRows(app)).length === 1, { what: 'the list' });
    // It says what the restore would drop: the sale booked and the count
    // begun since.
    await app.ok('set_count', { id: boltId, counted: 9 });
    const date = await app.inPage('rules/backup-text.js', (m, c) => m.backupDate(c), manual.created);
    const question =
      `Replace your current inventory with the backup from ${date}? ` +
      'The 1 movement booked since then and the open count will be lost. ' +
      'A backup of the current inventory is made first.';
    await pressAndAnswer('Restore', 'backupsModal', question, false);
    assert.equal((await app.ok('list_items')).length, 3);
    assert.equal((await app.ok('list_backups')).length, 1);
  });

  await t.test('Yes restores, and the list, counts and open item show the backup', async () => {
    const question = await app.inPage(
      'rules/backup-text.js',
      (m, c) => m.restoreQuestion(c, { movements: 1, countStarted: c }),
      manual.created,
    );
    await pressAndAnswer('Restore', 'backupsModal', question, true);
    const date = await app.inPage('rules/backup-text.js', (m, c) => m.backupDate(c), manual.created);
    await page.toast(`Restored the backup from ${date}`);
    await waitFor(async () => (await page.sidebarNames()).join() === 'Bolt,Nut', {
      what: 'the restored list',
    });
    assert.deepEqual(await page.counts(), ['2', '0', '0']);
    await waitFor(async () => (await page.value('fQty')) === '10', { what: 'the open item redrawn' });
    const rows = await waitFor(async () => {
      const r = await backupRows(app);
      return r.length === 2 && r;
    }, { what: 'the before-restore row' });
    assert.match(rows[0].meta, /^Before restore · 3 items · 1 movement · /);
    assert.equal(rows[1].name, manual.name);
  });

  await t.test('Delete asks, then removes that backup only', async () => {
    const date = await app.inPage('rules/backup-text.js', (m, c) => m.backupDate(c), manual.created);
    await pressAndAnswer('Delete', 'backupsModal', `Delete the backup from ${date}?`, true, 1);
    await page.toast('Backup deleted');
    await waitFor(async () => (await backupRows(app)).length === 1, { what: 'one row left' });
    const [left] = await app.ok('list_backups');
    assert.equal(left.kind, 'before restore');
  });

  const copy = path.join(work, 'usb-copy.db');
  await t.test('Save a copy… writes a checked backup through the GTK save dialog', async () => {
    await throughFileDialog('Save a copy…', [['key', 'ctrl+a'], ['type', '--delay', '10', copy], ['key', 'Return']]);
    await page.toast(`Saved: ${copy}`, 20000);
    assert.equal(sqlite(copy, 'PRAGMA integrity_check'), 'ok');
    assert.equal(sqlite(copy, 'SELECT group_concat(name) FROM (SELECT name FROM inventory ORDER BY name)'), 'Bolt,Nut');
  });

  await t.test('a file that is not a backup is refused through the GTK open dialog', async () => {
    const notABackup = path.join(work, 'stock.csv');
    fs.writeFileSync(notABackup, 'Name,SKU\r\nBolt,B-1\r\n');
    await app.ok('save_item', { item: { name: 'Washer', quantity: 100 } });
    const backupsBefore = await app.ok('list_backups');
    await page.chooseInOpenDialog('Restore from file…', 'backupsModal', notABackup);
    await page.toast('This file is not an inventory backup', 20000);
    assert.equal((await app.ok('list_items')).length, 3, 'the store is as it was');
    assert.deepEqual(await app.ok('list_backups'), backupsBefore, 'no backup made for a refused file');
  });

  await t.test('a backup chosen through the open dialog is asked about, then restored', async () => {
    // The question names the file, its date and how many items it holds.
    const seconds = Math.floor(fs.statSync(copy).mtimeMs / 1000);
    const date = await app.script(
      (ms) => new Date(ms).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }),
      seconds * 1000,
    );
    const question =
      `Replace your current inventory with the backup usb-copy.db from ${date}, holding 2 items? ` +
      'A backup of the current inventory is made first.';
    const backupsBefore = await app.ok('list_backups');
    await page.chooseInOpenDialog('Restore from file…', 'backupsModal', copy);
    await page.dialog(question, false);
    assert.equal((await app.ok('list_items')).length, 3, 'no: the store is as it was');
    assert.deepEqual(await app.ok('list_backups'), backupsBefore, 'no: no backup made');
    assert.equal((await app.call('restore_chosen_file')).err, 'Choose a backup file first',
      'a declined choice is not kept for a later restore');

    await page.chooseInOpenDialog('Restore from file…', 'backupsModal', copy);
    await page.dialog(question, true);
    await page.toast(`Restored: ${copy}`, 20000);
    await waitFor(async () => (await page.sidebarNames()).join() === 'Bolt,Nut', {
      what: 'the restored list',
    });
  });
});

test('the Backups dialog from the top bar: where, how long, the last one, the folder opened', async (t) => {
  const home = makeHome('backup-place');
  const opened = installTestFileManager(home);
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);
  const folder = path.join(home.dataDir, 'backups');
  const note = () =>
    app.script(() => [...document.querySelectorAll('#backupsModal .modal-note')].map((p) => p.textContent));

  await t.test('the top bar opens it; it names the folder and the rules and says none is made yet', async () => {
    await page.press('Backups');
    assert.equal(await isOpen(app, 'backupsModal'), true);
    await waitFor(async () => (await page.text('#backupFolder')) === folder, { what: 'the folder named' });
    const [rules, where, last] = await note();
    assert.match(rules, /Kept: the 7 newest daily backups and one for each of the 4 weeks before them; "before restore" and "before import" backups 30 days; manual ones until you delete them\.$/);
    assert.equal(
      where,
      `Kept in ${folder}, on the same disk as the inventory: use "Save a copy…" to keep one on a USB stick as well.`,
    );
    assert.equal(last, 'No backup made yet');
  });

  await t.test('after Back up now it says when the last one was made', async () => {
    await page.press('Back up now', 'backupsModal');
    await page.toast('Backup made');
    const [newest] = await app.ok('list_backups');
    const date = await app.script(
      (created) =>
        new Date(created.replace(' ', 'T') + 'Z').toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }),
      newest.created,
    );
    await waitFor(async () => (await page.text('#backupLast')) === `Last backup: ${date} (manual)`, {
      what: 'the last backup line',
    });
  });

  await t.test('Open folder hands the folder to the file manager', async () => {
    // The core hands over its file: address; the desktop gives a file
    // manager that takes paths (%f) the folder's path.
    await page.press('Open folder', 'backupsModal');
    const got = await waitFor(() => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'), {
      what: 'the test file manager to run',
    });
    assert.equal(got, folder);
    assert.equal(await isOpen(app, 'backupsModal'), true, 'the dialog stays open');
  });

  await t.test('Escape closes it and gives the focus back to the top bar', async () => {
    await app.webdriver.actions().sendKeys(Key.ESCAPE).perform();
    assert.equal(await isOpen(app, 'backupsModal'), false);
    assert.equal(await app.script(() => document.activeElement.textContent), 'Backups');
  });
});

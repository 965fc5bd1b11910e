'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { launch, makeHome, waitFor } = require('../lib/app');

const DAILY = /^inventory-\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}Z-daily\.db$/;

function sqlite(file, sql) {
  return execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim();
}

test('the daily backup is made at start beside the window', async (t) => {
  const home = makeHome('daily');
  let app = null;
  // The program quits before its home goes, or its web processes may still
  // be writing their caches there.
  t.after(async () => {
    await app?.quit();
    home.remove();
  });
  const backups = path.join(home.dataDir, 'backups');

  // An empty store is not backed up.
  app = await launch({ home });
  await app.ok('list_items');
  await app.ok('save_item', { item: { name: 'Bolt', quantity: 4 } });
  await app.ok('adjust_stock', { id: 1, change: 2, reason: 'count' });
  assert.deepEqual(await app.ok('list_backups'), []);
  await app.quit();
  app = null;

  // A leftover of an interrupted backup, and a file of someone else's.
  fs.mkdirSync(backups, { recursive: true });
  const leftover = 'inventory-2026-01-01T00-00-00Z-daily.db.part';
  fs.writeFileSync(path.join(backups, leftover), 'half a backup');
  fs.writeFileSync(path.join(backups, 'notes.txt'), 'mine');

  app = await launch({ home });
  const daily = await waitFor(
    () => fs.readdirSync(backups).find((name) => DAILY.test(name)),
    { timeout: 30000, what: 'the daily backup' },
  );
  const listed = await waitFor(async () => {
    const list = await app.ok('list_backups');
    return list.length === 1 && list;
  }, { what: 'the daily backup in the list' });
  assert.equal(listed[0].name, daily);
  assert.equal(listed[0].kind, 'daily');
  assert.equal(listed[0].items, 1);
  assert.equal(listed[0].movements, 1);
  const file = path.join(backups, daily);
  assert.equal(listed[0].bytes, fs.statSync(file).size);
  assert.equal(sqlite(file, 'PRAGMA integrity_check'), 'ok');
  assert.equal(sqlite(file, "SELECT name || ' ' || quantity FROM inventory"), 'Bolt 6.0');
  assert.deepEqual(fs.readdirSync(backups).sort(), [daily, 'notes.txt']);
});

// The command client asks for the list as the page starts and hands that
// answer to the first listItems() only while nothing sent since could have
// changed the store.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

const source = fs.readFileSync(new URL('../../page/db.js', import.meta.url), 'utf8');

// Runs db.js against a bridge that records each call and answers list_items
// with the number of calls made so far, so an answer shows when it was made.
function loadDb() {
  const sent = [];
  const bridge = {
    invoke(command, args) {
      sent.push(args === undefined ? [command] : [command, args]);
      if (command === 'list_items') return Promise.resolve(`list #${sent.length}`);
      if (command === 'list_first_items') return Promise.resolve(`first rows #${sent.length}`);
      if (command === 'store_version') return Promise.resolve(`version #${sent.length}`);
      return Promise.resolve(null);
    },
  };
  const window = { corvantisBridge: bridge };
  vm.runInNewContext(source, { window, document: {}, Promise, Set });
  return { DB: window.DB, sent };
}

test('the list is asked for before any page code runs, and given to the first listItems()', async () => {
  const { DB, sent } = loadDb();
  assert.deepEqual(sent, [['list_first_items'], ['store_version'], ['list_items']]);
  await DB.getBusiness();
  assert.equal(await DB.firstItems(), 'first rows #1');
  assert.equal(DB.firstItems(), null, 'the first rows are given once');
  assert.equal(await DB.storeVersion(), 'version #2');
  assert.equal(await DB.listItems(), 'list #3');
  assert.equal(sent.length, 4, 'no second list_items was sent');
  assert.equal(await DB.listItems(), 'list #5', 'the early answer is given once');
  assert.equal(await DB.storeVersion(), 'version #6', 'and so is the early version');
});

test('a call that may write gives the early list up', async () => {
  for (const write of [
    (DB) => DB.saveItem({ id: 0, name: 'Bolt' }),
    (DB) => DB.adjustStock(1, -1, 'Sale'),
    (DB) => DB.restoreBackup('x.db'),
    (DB) => DB.importCsv('name\nBolt\n', 'a.csv'),
  ]) {
    const { DB, sent } = loadDb();
    await write(DB);
    assert.equal(DB.firstItems(), null, `after ${sent[3][0]}`);
    assert.equal(await DB.storeVersion(), 'version #5', `after ${sent[3][0]}`);
    assert.equal(await DB.listItems(), 'list #6', `after ${sent[3][0]}`);
  }
});

test('reads keep it', async () => {
  const { DB } = loadDb();
  await DB.getItem(1);
  await DB.getLog(1);
  await DB.getCount();
  await DB.listBackups();
  await DB.getItems([1]);
  assert.equal(await DB.storeVersion(), 'version #2');
  assert.equal(await DB.listItems(), 'list #3');
  assert.equal(DB.firstItems(), null, 'the whole list taken, first rows are no use');
});

test('a failed early list reaches the listItems() that takes it', async () => {
  const window = {
    corvantisBridge: { invoke: () => Promise.reject('Database is locked') },
  };
  vm.runInNewContext(source, { window, document: {}, Promise, Set });
  await assert.rejects(window.DB.listItems(), (error) => error === 'Database is locked');
});

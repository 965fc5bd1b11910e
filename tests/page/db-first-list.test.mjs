// The command client asks for the list, its first rows and what drawing it
// needs as the page starts, and hands each answer to the first call that
// asks for it only while nothing sent since could have changed the store.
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
    // As the program hands them: the reading commands of its table.
    reads: ['list_items', 'list_first_items', 'get_business', 'get_language', 'interface_texts', 'store_version', 'get_item', 'get_items', 'get_log', 'get_count', 'list_backups'],
    invoke(command, args) {
      sent.push(args === undefined ? [command] : [command, args]);
      if (command === 'list_items') return Promise.resolve(`list #${sent.length}`);
      if (command === 'list_first_items') return Promise.resolve(`first rows #${sent.length}`);
      if (command === 'get_business') return Promise.resolve(`business #${sent.length}`);
      if (command === 'get_language') return Promise.resolve(`language #${sent.length}`);
      // The early catalog is the stored language's: German here.
      if (command === 'interface_texts') {
        return Promise.resolve(args ? { language: args.language, texts: {} } : { language: 'de', texts: { Save: 'Speichern' } });
      }
      if (command === 'store_version') return Promise.resolve(`version #${sent.length}`);
      return Promise.resolve(null);
    },
  };
  const window = { corvantisBridge: bridge };
  vm.runInNewContext(source, { window, document: {}, Promise, Set });
  return { DB: window.DB, sent };
}

test('the list and what it needs are asked for before any page code runs, each given once', async () => {
  const { DB, sent } = loadDb();
  assert.deepEqual(sent, [['list_first_items'], ['get_business'], ['get_language'], ['interface_texts'], ['store_version'], ['list_items']]);
  assert.equal(await DB.getBusiness(), 'business #2');
  assert.equal(await DB.getLanguage(), 'language #3');
  assert.equal(await DB.firstItems(), 'first rows #1');
  assert.equal(DB.firstItems(), null, 'the first rows are given once');
  assert.deepEqual(await DB.interfaceTexts('de'), { language: 'de', texts: { Save: 'Speichern' } });
  assert.equal(await DB.storeVersion(), 'version #5');
  assert.equal(await DB.listItems(), 'list #6');
  assert.equal(sent.length, 6, 'nothing was sent again');
  assert.equal(await DB.getBusiness(), 'business #7', 'each early answer is given once');
  assert.equal(await DB.listItems(), 'list #8');
  assert.equal(await DB.storeVersion(), 'version #9');
});

test('the early catalog serves only the language it is of', async () => {
  const { DB, sent } = loadDb();
  assert.deepEqual(await DB.interfaceTexts('fr'), { language: 'fr', texts: {} });
  assert.equal(JSON.stringify(sent[sent.length - 1]), '["interface_texts",{"language":"fr"}]');
  assert.deepEqual(await DB.interfaceTexts('de'), { language: 'de', texts: {} }, 'and it is given once');
});

test('a call that may write gives every early answer up', async () => {
  for (const write of [
    (DB) => DB.saveItem({ id: 0, name: 'Bolt' }),
    (DB) => DB.adjustStock(1, -1, 'Sale'),
    (DB) => DB.restoreBackup('x.db'),
    (DB) => DB.importCsv('name\nBolt\n', 'a.csv'),
    (DB) => DB.saveLanguage('de'),
    // A command the bridge does not name as reading may write.
    (DB) => DB.listOrders(),
  ]) {
    const { DB, sent } = loadDb();
    await write(DB);
    const what = `after ${sent[6][0]}`;
    assert.equal(DB.firstItems(), null, what);
    assert.equal(await DB.getBusiness(), 'business #8', what);
    assert.equal(await DB.storeVersion(), 'version #9', what);
    assert.equal(await DB.listItems(), 'list #10', what);
  }
});

test('reads keep them; the whole list taken, the first rows and the version are no use', async () => {
  const { DB, sent } = loadDb();
  await DB.getItem(1);
  await DB.getLog(1);
  await DB.getCount();
  await DB.listBackups();
  await DB.getItems([1]);
  assert.equal(await DB.listItems(), 'list #6');
  assert.equal(DB.firstItems(), null);
  assert.equal(await DB.storeVersion(), `version #${sent.length}`, 'the version is asked for anew');
  assert.equal(await DB.getLanguage(), 'language #3', 'the language still goes to its first call');
});

test('a failed early list reaches the listItems() that takes it', async () => {
  const window = {
    corvantisBridge: { invoke: () => Promise.reject('Database is locked') },
  };
  vm.runInNewContext(source, { window, document: {}, Promise, Set });
  await assert.rejects(window.DB.listItems(), (error) => error === 'Database is locked');
});

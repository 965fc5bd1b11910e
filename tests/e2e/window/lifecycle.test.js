'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { launch, makeHome, processesOf, runProgram, waitFor } = require('../lib/app');

// Another process holding an exclusive lock on the store file until release().
async function holdExclusiveLock(dbPath) {
  const holder = spawn('sqlite3', [dbPath], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  holder.stdout.on('data', (c) => (out += c));
  holder.stdin.write("CREATE TABLE IF NOT EXISTS held (x); BEGIN EXCLUSIVE; INSERT INTO held VALUES (1); SELECT 'locked';\n");
  await waitFor(() => out.includes('locked'), { what: 'sqlite3 to take the lock' });
  return {
    release: () =>
      new Promise((resolve) => {
        holder.once('exit', resolve);
        holder.stdin.end('ROLLBACK;\n');
      }),
  };
}

test('closing the window ends the program and a new start has the same data', async () => {
  const home = makeHome('restart');
  const first = await launch({ home });
  try {
    const id = await first.ok('save_item', { item: { name: 'Kept', quantity: 4, notes: 'across runs' } });
    await first.ok('save_business', { business: { name: 'Shop', email: 'a@b.c', currency: 'EUR' } });
    await first.ok('adjust_stock', { id, change: 2, reason: 'count' });
    // The window closes the way the session closes it: through the view.
    await first.webdriver.close();
    const driverPid = first.driver.pid;
    await waitFor(() => processesOf(home, [driverPid]).length === 0, {
      timeout: 15000,
      what: 'the program and its web processes to end',
    });
  } catch (error) {
    console.error(processesOf(home, [first.driver.pid]));
    throw error;
  } finally {
    await first.driver.stop();
  }

  const second = await launch({ home });
  try {
    const items = await second.ok('list_items');
    assert.deepEqual(items.map((item) => [item.name, item.quantity]), [['Kept', 6]]);
    assert.equal((await second.ok('get_item', { id: items[0].id })).notes, 'across runs');
    const business = await second.ok('get_business');
    assert.deepEqual([business.name, business.email, business.currency], ['Shop', 'a@b.c', 'EUR']);
  } finally {
    await second.quit();
  }
});

test('a store that cannot be opened ends the program at start-up', async (t) => {
  const cases = [
    {
      name: 'a file that is not a database',
      prepare(home) {
        fs.mkdirSync(home.dataDir, { recursive: true });
        fs.writeFileSync(home.dbPath, 'this is a text file, not an SQLite database\n'.repeat(100));
        return home.dbPath;
      },
      message: /file is not a database/,
    },
    {
      name: 'a data folder blocked by a plain file',
      prepare(home) {
        fs.writeFileSync(home.dataDir, 'in the way');
        return home.dataDir;
      },
      message: /\S/,
    },
    {
      name: 'a store locked by another process for longer than the busy timeout',
      async prepare(home) {
        fs.mkdirSync(home.dataDir, { recursive: true });
        this.lock = await holdExclusiveLock(home.dbPath);
        return home.dbPath;
      },
      message: /The store is busy with another program's work/,
      async after() {
        await this.lock.release();
      },
    },
  ];
  for (const fatal of cases) {
    const { name, message } = fatal;
    await t.test(name, async () => {
      const home = makeHome('fatal');
      const blocker = await fatal.prepare(home);
      const content = fs.readFileSync(blocker);
      const run = await runProgram({ home, timeout: 40000 });
      assert.equal(run.signal, null, 'the program ended on its own');
      assert.notEqual(run.code, 0);
      const line = run.stderr.split('\n').find((l) => l.startsWith('Corvantis Inventory: cannot open the store: '));
      assert.ok(line, `no fatal message in stderr:\n${run.stderr}`);
      assert.match(line, message);
      if (fatal.after) await fatal.after();
      assert.ok(fs.readFileSync(blocker).equals(content), 'the file in the way is left unchanged');
      home.remove();
    });
  }
});

// WebKit keeps caches and storage of its own; the page needs none of it
// between runs, and it belongs with the caches, not beside the store.
test('after a run the data folder holds only what the program keeps', async () => {
  const home = makeHome('webkit-data');
  const app = await launch({ home });
  try {
    await app.ok('save_item', { item: { name: 'Kept' } });
    await app.webdriver.close();
    await waitFor(() => processesOf(home, [app.driver.pid]).length === 0, {
      timeout: 15000,
      what: 'the program and its web processes to end',
    });
  } finally {
    await app.driver.stop();
  }
  assert.deepEqual(fs.readdirSync(home.env.XDG_DATA_HOME), [path.basename(home.dataDir)]);
  assert.deepEqual(fs.readdirSync(home.dataDir), ['inventory.db']);
});

'use strict';
// The page's confirm() questions in the program users run (not the
// automation build, where WebDriver answers WebKit's own dialogs): a window
// of the program's, titled with its name and modal to the main window,
// driven with real keys.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile, spawn } = require('node:child_process');
const { promisify } = require('node:util');
const {
  makeHome, processesOf, programBinary, visibleWindows, waitFor, windowGeometry, xdotool,
} = require('../lib/app');
const { queryStore } = require('../lib/page');

const TITLE = 'Corvantis Inventory';

async function windowProperty(id, name) {
  const { stdout } = await promisify(execFile)('xprop', ['-id', String(id), name]);
  return stdout;
}

// Waits for a window that is transient for owner and not among known, puts
// the pointer over it (the keyboard follows the pointer) and answers its id.
async function waitForQuestion(owner, known, { timeout = 15000 } = {}) {
  return waitFor(
    async () => {
      for (const id of await visibleWindows()) {
        if (known.includes(id)) continue;
        const transientFor = (await windowProperty(id, 'WM_TRANSIENT_FOR')).match(/0x[0-9a-f]+/);
        if (!transientFor || Number(transientFor[0]) !== Number(owner)) continue;
        const box = await windowGeometry(id);
        await xdotool('mousemove', box.x + Math.floor(box.width / 2), box.y + Math.floor(box.height / 2));
        return id;
      }
      return null;
    },
    { timeout, interval: 100, what: 'a question over the main window' },
  );
}

test('the discard question is asked in a window of the program', async (t) => {
  const home = makeHome('questions');
  const program = spawn(programBinary(), [], { env: { ...process.env, ...home.env }, stdio: 'ignore' });
  t.after(async () => {
    program.kill('SIGTERM');
    await waitFor(() => processesOf(home).length === 0, { timeout: 15000 }).catch(() => {});
    home.remove();
  });

  const main = await waitFor(
    async () => (await xdotool('search', '--onlyvisible', '--name', `^${TITLE}$`)).split('\n')[0],
    { timeout: 30000, what: 'the main window' },
  );
  const box = await windowGeometry(main);
  await xdotool('mousemove', box.x + Math.floor(box.width / 2), box.y + Math.floor(box.height / 2));
  const before = await visibleWindows();

  // A new item with a name typed, then Ctrl+N again: the page asks before
  // dropping the typing. Keys sent before the page has loaded go nowhere, so
  // the first question is tried for until it comes.
  const typeThenLeave = async (name) => {
    await xdotool('key', 'ctrl+n');
    await xdotool('type', '--delay', '20', name);
    await xdotool('key', 'ctrl+n');
    return waitForQuestion(main, before, { timeout: 3000 });
  };
  const first = await waitFor(() => typeThenLeave('Dropped'), { timeout: 60000, what: 'the discard question' });

  assert.equal(await xdotool('getwindowname', first), TITLE);
  assert.match(await windowProperty(first, '_NET_WM_STATE'), /_NET_WM_STATE_MODAL/);

  // Cancel keeps the typing: leaving asks again.
  await xdotool('key', 'Escape');
  await waitFor(async () => !(await visibleWindows()).includes(first), { what: 'the question to close' });
  await xdotool('key', 'ctrl+n');
  const second = await waitForQuestion(main, before);

  // Return answers the default, Cancel, since yes loses the typing: it is kept
  // and leaving asks again.
  await xdotool('key', 'Return');
  await waitFor(async () => !(await visibleWindows()).includes(second), { what: 'the question to close' });
  await xdotool('key', 'ctrl+n');
  const third = await waitForQuestion(main, before);

  // OK (by its mnemonic) drops it: a fresh editor takes the next name, and
  // that alone is saved.
  await xdotool('key', 'alt+o');
  await waitFor(async () => !(await visibleWindows()).includes(third), { what: 'the question to close' });
  await xdotool('type', '--delay', '20', 'Second');
  await xdotool('key', 'ctrl+s');
  const names = await waitFor(
    async () => {
      const rows = await queryStore(home.dbPath, 'SELECT name FROM inventory');
      return rows.length ? rows.map((row) => row.name) : null;
    },
    { what: 'the saved item' },
  );
  assert.deepEqual(names, ['Second']);
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { automationBinary, makeHome, processesOf, programBinary, sleep, startDriver, waitFor } = require('../lib/app');

// Asks WebKitWebDriver for a session on binary, straight over HTTP so no
// browser name is involved: only the program decides whether it lets a
// session in.
async function askForSession(driver, binary, waitMs) {
  try {
    const res = await fetch(`${driver.url}/session`, {
      method: 'POST',
      signal: AbortSignal.timeout(waitMs),
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
        },
      }),
    });
    const body = await res.json();
    return body.value && body.value.sessionId ? body.value.sessionId : null;
  } catch {
    return null; // no answer in time: the program never opened a session
  }
}

test('only the automation build lets WebDriver in', async (t) => {
  await t.test('the automation build opens a session', async () => {
    const home = makeHome('auto');
    const driver = await startDriver(home.env);
    try {
      // A first start on a fresh machine builds WebKit's caches: give it time.
      const session = await askForSession(driver, automationBinary(), 60000);
      assert.ok(session, 'no session from the automation build');
      await fetch(`${driver.url}/session/${session}`, { method: 'DELETE' });
    } finally {
      await driver.stop();
      home.remove();
    }
  });

  await t.test('the program users run starts but never opens one', async () => {
    const home = makeHome('noauto');
    const driver = await startDriver(home.env);
    try {
      const asked = askForSession(driver, programBinary(), 10000);
      // The program did start (it ignores --automation and opens its window)...
      const running = await waitFor(
        () => processesOf(home, [driver.pid]).find((p) => p.includes('/corvantis-inventory ')),
        { what: 'the program to start' },
      );
      assert.ok(running);
      // ...and the session never comes.
      assert.equal(await asked, null);
      for (const line of processesOf(home, [driver.pid])) {
        if (line.includes('/corvantis-inventory ')) process.kill(Number(line.split(' ')[0]), 'SIGTERM');
      }
      await waitFor(() => processesOf(home, [driver.pid]).length === 0, { what: 'the program to end' });
    } finally {
      await driver.stop();
      await sleep(100);
      home.remove();
    }
  });
});

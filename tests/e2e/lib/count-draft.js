'use strict';
// The stock count's draft as the store holds it, for window tests that scan.

const assert = require('node:assert/strict');
const { waitFor } = require('./app');

// The store's draft: when it began and its lines as [id, counted], in order.
async function draft(app) {
  const count = await app.ok('get_count');
  return { started: count.started, lines: count.lines.map((l) => [l.id, l.counted]) };
}

// Waits until every one of total scans is in the store. On a loaded machine
// the web process takes the typed keys slowly, so the wait goes on while
// keys still reach the page (window.__keysSeen, ./x-keys.js) and fails once
// none has come for a while with scans missing: a lost scan fails, a slow
// one does not.
async function waitForStoredScans(app, total) {
  const stored = async () => (await draft(app)).lines.reduce((sum, [, n]) => sum + n, 0);
  let seen = -1;
  for (;;) {
    const now = await app.script(() => window.__keysSeen);
    if (now === seen) break;
    seen = now;
    try {
      return await waitFor(async () => (await stored()) === total, { timeout: 10000, what: 'scans' });
    } catch {
      // Keys may still be on their way: look again.
    }
  }
  assert.fail(`${await stored()} of ${total} scans in the store, and no key came for 10 s`);
}

module.exports = { draft, waitForStoredScans };

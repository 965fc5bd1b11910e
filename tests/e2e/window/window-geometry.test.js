'use strict';
// The window reopens at the size and place it had when it was closed; what
// it keeps lives in the user's state folder, not in the store.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, makeHome, waitFor } = require('../lib/app');

test('the window reopens as it was closed', async (t) => {
  const home = makeHome('geometry');
  let app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const inner = () => app.script(() => [window.innerWidth, window.innerHeight]);

  await app.webdriver.manage().window().setRect({ width: 1000, height: 640 });
  await waitFor(async () => (await inner()).join() === '1000,640', { what: 'the window at 1000 x 640' });
  await app.quit();

  const kept = path.join(home.env.XDG_STATE_HOME, 'com.corvantis.inventory', 'window.ini');
  const text = fs.readFileSync(kept, 'utf8');
  assert.match(text, /^width=1000$/m);
  assert.match(text, /^height=640$/m);
  assert.ok(!fs.readdirSync(path.dirname(kept)).some((f) => f !== 'window.ini'), 'nothing left beside it');

  app = await launch({ home });
  assert.deepEqual(await inner(), [1000, 640]);
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, sleep, waitFor, xdotool } = require('../lib/app');

test('the main window', async (t) => {
  const app = await launch();
  t.after(() => app.quit());

  const inner = () => app.script(() => [window.innerWidth, window.innerHeight]);

  await t.test('opens at 1200 x 800 with the product title on the start page', async () => {
    assert.deepEqual(await inner(), [1200, 800]);
    assert.equal(await app.webdriver.getTitle(), 'Corvantis Inventory');
    assert.equal(await app.webdriver.getCurrentUrl(), 'corvantis://app/index.html');
    const wid = await app.windowId();
    assert.equal(await xdotool('getwindowname', wid), 'Corvantis Inventory');
  });

  await t.test('carries the program icon', async () => {
    const wid = await app.windowId();
    const { execFileSync } = require('node:child_process');
    const xprop = execFileSync('xprop', ['-id', wid, '_NET_WM_ICON'], {
      encoding: 'utf8',
      maxBuffer: 64 * 1024 * 1024,
    });
    const sizes = [...xprop.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    // Up to 128 px: GDK would leave a larger image out of an X11 window icon.
    assert.deepEqual(sizes, ['16x16', '24x24', '32x32', '48x48', '64x64', '128x128']);
  });

  await t.test('cannot be made smaller than 820 x 520 but grows freely', async () => {
    const window = app.webdriver.manage().window();
    await window.setRect({ width: 500, height: 300 });
    await sleep(300);
    assert.deepEqual(await inner(), [820, 520]);
    await window.setRect({ width: 1500, height: 1000 });
    await sleep(300);
    assert.deepEqual(await inner(), [1500, 1000]);
    await window.setRect({ width: 1200, height: 800 });
    await sleep(300);
    assert.deepEqual(await inner(), [1200, 800]);
  });

  await t.test('does not zoom with Ctrl and plus or minus', async () => {
    const wid = await app.windowId();
    const geometry = await xdotool('getwindowgeometry', '--shell', wid);
    const get = (key) => Number(geometry.match(new RegExp(`${key}=(\\d+)`))[1]);
    // Without a window manager the keyboard follows the pointer. First make
    // sure keys reach the page at all, or the check below would pass for the
    // wrong reason. (Wheel clicks from xdotool never reach WebKit under Xvfb,
    // so Ctrl with the wheel is not checked here.)
    await xdotool('mousemove', get('X') + 600, get('Y') + 400);
    await app.script(() => {
      window.seenKeys = 0;
      window.addEventListener('keydown', () => (window.seenKeys += 1), true);
    });
    await xdotool('key', 'shift');
    await waitFor(() => app.script(() => window.seenKeys > 0), { what: 'a key to reach the page' });

    for (const keys of [['ctrl+plus', 'ctrl+equal', 'ctrl+KP_Add'], ['ctrl+minus', 'ctrl+KP_Subtract']]) {
      await xdotool('key', ...keys);
      await sleep(300);
      // Zooming would change the CSS viewport and the pixel ratio.
      assert.deepEqual(await inner(), [1200, 800], keys.join(' '));
      assert.equal(await app.script(() => window.devicePixelRatio), 1);
    }
  });
});

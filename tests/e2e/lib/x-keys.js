'use strict';
// Real X input for the program window: keys typed at a given pace (a USB
// scanner's bursts, a person's typing) and clicks on the page's elements,
// each through xdotool, so they reach the page as the program gets them from
// the X server, with WebKit's own queues in between.

const { spawn } = require('node:child_process');
const { waitFor, windowGeometry, xdotool } = require('./app');

// Without a window manager the keyboard follows the pointer, so the pointer
// goes over the window first and a key is seen to arrive. From then on
// window.__keysSeen counts the keys that reach the page, by their release:
// the page may take a key's press away from every other listener.
async function keyboardToWindow(app) {
  const box = await windowGeometry(await app.windowId());
  await xdotool('mousemove', box.x + Math.floor(box.width / 2), box.y + Math.floor(box.height / 2));
  await app.script(() => {
    if (window.__keysSeen !== undefined) return;
    window.__keysSeen = 0;
    window.addEventListener('keyup', () => window.__keysSeen++, true);
  });
  const before = await app.script(() => window.__keysSeen);
  await xdotool('key', 'shift');
  await waitFor(() => app.script((n) => window.__keysSeen > n, before), { what: 'a key to reach the page' });
}

// Types text with delayMs between key presses; a carriage return is typed
// as the Return key (a line feed is not). Answers once xdotool is done: the
// page may still be taking the keys.
function typeKeys(text, delayMs) {
  return new Promise((resolve, reject) => {
    const typing = spawn('xdotool', ['type', '--delay', String(delayMs), '--file', '-']);
    let err = '';
    typing.stderr.on('data', (c) => (err += c));
    typing.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool: ${err}`))));
    typing.stdin.end(text);
  });
}

// Scans the way a USB scanner delivers them: each code a burst of key
// presses 3 ms apart ending in Return, the next code right behind it. One
// xdotool run types them all, faster than a scanner would.
async function scanAsKeyboard(app, codes) {
  await keyboardToWindow(app);
  await typeKeys(codes.map((c) => c + '\r').join(''), 3);
}

// The screen point in the middle of the page element css. The web view
// fills the window, so page coordinates are window coordinates.
async function screenPoint(app, css) {
  const box = await windowGeometry(await app.windowId());
  const at = await app.script((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  }, css);
  return [box.x + at[0], box.y + at[1]];
}

// Clicks a screen point with the real pointer.
function clickAt([x, y]) {
  return xdotool('mousemove', x, y, 'click', 1);
}

module.exports = { clickAt, keyboardToWindow, scanAsKeyboard, screenPoint, typeKeys };

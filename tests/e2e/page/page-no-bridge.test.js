'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Builder } = require('selenium-webdriver');
const chrome = require('selenium-webdriver/chrome');
const { PAGE_DIR, waitFor } = require('../lib/app');

// An ordinary browser has no bridge: the page must say where it belongs and
// show nothing else.
test('the page opened from disk in Chromium shows only the no-bridge message', async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvantis-chromium-'));
  const options = new chrome.Options()
    .setChromeBinaryPath('/usr/bin/chromium')
    .addArguments('--headless', '--no-sandbox', '--disable-gpu', `--user-data-dir=${profile}`);
  const driver = await new Builder()
    .forBrowser('chrome')
    .setChromeOptions(options)
    .setChromeService(new chrome.ServiceBuilder('/usr/bin/chromedriver'))
    .build();
  t.after(async () => {
    await driver.quit();
    fs.rmSync(profile, { recursive: true, force: true });
  });

  await driver.get(pathToFileURL(path.join(PAGE_DIR, 'index.html')).href);
  await waitFor(() => driver.executeScript(() => document.readyState === 'complete'));
  const body = await driver.executeScript(() => {
    const only = document.body.firstElementChild;
    const style = getComputedStyle(only);
    return {
      children: document.body.children.length,
      text: document.body.innerText.trim(),
      color: style.color,
      padding: style.padding,
      db: typeof window.DB,
    };
  });
  assert.deepEqual(body, {
    children: 1,
    text: 'This app must run inside the Corvantis Inventory desktop window.',
    color: 'rgb(185, 28, 28)',
    padding: '40px',
    db: 'undefined',
  });
});

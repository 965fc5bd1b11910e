'use strict';
// What a person does and sees on the page of the real program window: clicks,
// typing, the toast, the sidebar rows, confirmations and screenshots. Built on
// the window harness (./app.js), which starts the program.

const { By, Key, until } = require('selenium-webdriver');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { sleep, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('./app');

const ARTIFACTS_DIR = path.resolve(__dirname, '..', 'artifacts');

// XPath string literal for any text, quotes included.
function xpathLiteral(text) {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text
    .split('"')
    .map((part) => `"${part}"`)
    .join(", '\"', ")})`;
}

class Page {
  constructor(app) {
    this.app = app;
    this.driver = app.webdriver;
  }

  find(css) {
    return this.driver.findElement(By.css(css));
  }

  // A visible button by its exact label, optionally inside the element with the given id.
  async button(label, withinId) {
    const scope = withinId ? `//*[@id="${withinId}"]` : '';
    const buttons = await this.driver.findElements(
      By.xpath(`${scope}//button[normalize-space(.)=${xpathLiteral(label)}]`),
    );
    for (const b of buttons) if (await b.isDisplayed()) return b;
    throw new Error(`no visible button "${label}"`);
  }

  async press(label, withinId) {
    const button = await this.button(label, withinId);
    await this.watchToasts();
    await button.click();
  }

  // Starts a fresh record of the texts the toast shows. A toast can be hidden
  // early by the timer of an earlier one, so tests look at what was shown
  // since the last action rather than at what is up right now.
  watchToasts() {
    return this.app.script(() => {
      const toast = document.getElementById('toast');
      window.__toasts = [];
      if (!window.__toastWatch) {
        window.__toastWatch = new MutationObserver(() => window.__toasts.push(toast.textContent));
        window.__toastWatch.observe(toast, { childList: true, characterData: true, subtree: true });
      }
    });
  }

  // A status tab of the sidebar: all, low or out.
  async tab(filter) {
    await this.find(`.status-tab[data-filter="${filter}"]`).click();
  }

  // Empties the field with the given id and types text into it, as keystrokes,
  // so that the page sees every input event.
  async type(id, text) {
    const field = await this.find(`#${id}`);
    await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    if (text !== '') await field.sendKeys(text);
  }

  // As type, at a person's pace: keys 50 ms apart. Keys as fast as WebDriver
  // sends them are a barcode scanner's to the stock count and the receive
  // dialog, which give them to their scan field.
  async typeByHand(id, text) {
    await this.type(id, '');
    await this.keysByHand(text);
  }

  // Keys at a person's pace into the focused element, or into el once it
  // has the focus.
  async keysByHand(text, el = null) {
    if (el) await this.app.script((e) => e.focus(), el);
    let keys = this.driver.actions();
    for (const key of text) keys = keys.pause(50).sendKeys(key);
    await keys.perform();
  }

  // The element's text as the document holds it (textContent, so not upper-cased by CSS).
  text(css) {
    return this.app.script((sel) => {
      const el = document.querySelector(sel);
      return el ? el.textContent : null;
    }, css);
  }

  value(id) {
    return this.app.script((i) => document.getElementById(i).value, id);
  }

  exists(css) {
    return this.app.script((sel) => document.querySelector(sel) !== null, css);
  }

  async counts() {
    return this.app.script(() =>
      ['cAll', 'cLow', 'cOut'].map((id) => document.getElementById(id).textContent),
    );
  }

  // Every drawn sidebar row, top to bottom.
  sidebarRows() {
    return this.app.script(() =>
      [...document.querySelectorAll('#itemList .item')].map((row) => {
        const [name, badge] = row.querySelector('.item-name').children;
        const [sub, value] = row.querySelector('.item-sub').children;
        return {
          name: name.textContent,
          qty: badge.textContent,
          badge: badge.className,
          sub: sub.textContent,
          value: value.textContent,
          active: row.classList.contains('active'),
        };
      }),
    );
  }

  sidebarNames() {
    return this.sidebarRows().then((rows) => rows.map((r) => r.name));
  }

  async clickRow(name, listCss = '#itemList') {
    const rows = await this.driver.findElements(By.css(`${listCss} > .vlist > .vlist-window > *`));
    for (const row of rows) {
      const text = await this.app.script((el) => el.textContent, row);
      if (text.startsWith(name)) {
        await this.watchToasts();
        await row.click();
        return;
      }
    }
    throw new Error(`no row for ${name} in ${listCss}`);
  }

  // Stat cards of the main area as [figure, label, figure has class alert] rows.
  stats(rowIndex = 0) {
    return this.app.script(
      (i) =>
        [...document.querySelectorAll('#mainArea .stat-row')[i].querySelectorAll('.stat')].map(
          (s) => [
            s.querySelector('.stat__n').textContent,
            s.querySelector('.stat__l').textContent,
            s.querySelector('.stat__n').classList.contains('alert'),
          ],
        ),
      rowIndex,
    );
  }

  movements() {
    return this.app.script(() =>
      [...document.querySelectorAll('#logBox .log-row')].map((row) =>
        [...row.children].map((c) => [c.textContent, c.className]),
      ),
    );
  }

  // Runs action and waits until the main area has been drawn anew by it and
  // the movements box, if any, has been filled.
  async redrawn(action) {
    await this.app.script(() => {
      const first = document.getElementById('mainArea').firstElementChild;
      if (first) first.__drawnBefore = true;
    });
    await action();
    await waitFor(
      () =>
        this.app.script(() => {
          const first = document.getElementById('mainArea').firstElementChild;
          const box = document.getElementById('logBox');
          return first && !first.__drawnBefore && !(box && box.textContent === 'Loading…');
        }),
      { what: 'the main area to be drawn again' },
    );
  }

  // Waits until the toast has shown exactly text since the last press.
  async toast(text, timeout = 10000) {
    await waitFor(() => this.app.script((t) => (window.__toasts || []).includes(t), text), {
      timeout,
      what: `the toast "${text}"`,
    });
  }

  // Waits for a confirmation or alert, checks its text and answers it.
  async dialog(text, accept = true, timeout = 10000) {
    const prompt = await this.driver.wait(until.alertIsPresent(), timeout);
    const shown = await prompt.getText();
    if (accept) await prompt.accept();
    else await prompt.dismiss();
    if (shown !== text) throw new Error(`dialog said "${shown}", not "${text}"`);
  }

  // Chooses a file in the hidden logo field. The page may answer the choice
  // with a blocking alert, during which WebKitWebDriver does not finish the
  // key command, so the command is not awaited until any alert is answered.
  chooseLogoFile(filePath) {
    const sending = this.find('#logoFile').then((field) => field.sendKeys(filePath));
    sending.catch(() => {});
    return sending;
  }

  // Presses a button whose command shows the GTK open dialog and chooses file
  // in it. The dialog takes keys only once it has filled its file list, which
  // nothing outside it can see; so the path is typed into its location field
  // again until the dialog has taken it and closed.
  async chooseInOpenDialog(label, withinId, file) {
    const before = await visibleWindows();
    await this.press(label, withinId);
    const dialog = await waitForNewWindow(before);
    await waitFor(async () => {
      await xdotool('key', 'ctrl+l');
      await xdotool('key', 'ctrl+a');
      await xdotool('type', '--delay', '10', file);
      await xdotool('key', 'Return');
      return waitFor(async () => !(await visibleWindows()).includes(dialog), { timeout: 3000 })
        .then(() => true, () => false);
    }, { timeout: 60000, interval: 0, what: 'the open dialog to take the file' });
  }

  // Saves what the window shows as ARTIFACTS_DIR/name.png (name may hold a
  // folder) and returns the file's path.
  async screenshot(name) {
    const file = path.join(ARTIFACTS_DIR, `${name}.png`);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    // Two animation frames so the latest render has been painted, then time
    // for fades and slides to finish; right after start-up the window can
    // still show an earlier paint.
    await this.app.asyncScript((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => done())),
    );
    await sleep(500);
    // Drawn on the CPU (as on a machine without a GPU, these among them),
    // WebKit hands WebDriver its screenshot at the next repaint, and a still
    // page never repaints (nor for a change that leaves every pixel as it
    // was). A pixel in the corner, under the top bar, changes colour on a
    // timer meanwhile (animation frames wait while a screenshot is pending):
    // a repaint the picture does not show.
    await this.app.script(() => {
      const dot = document.createElement('div');
      dot.id = '__screenshotNudge';
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;z-index:-1;pointer-events:none';
      document.body.appendChild(dot);
      let odd = false;
      const timer = setInterval(() => {
        if (!dot.isConnected) {
          clearInterval(timer);
          return;
        }
        odd = !odd;
        dot.style.backgroundColor = odd ? 'rgb(0, 0, 0)' : 'rgb(255, 255, 255)';
      }, 16);
    });
    let png;
    try {
      png = await this.driver.takeScreenshot();
    } finally {
      await this.app.script(() => {
        const dot = document.getElementById('__screenshotNudge');
        if (dot) dot.remove();
      });
    }
    fs.writeFileSync(file, png, 'base64');
    return file;
  }

  // Adds items through the real command bridge and reloads the page, for
  // tests whose subject is not the editor itself. Returns the new ids.
  async seed(itemsToSave) {
    const ids = [];
    for (const item of itemsToSave) ids.push(await this.app.ok('save_item', { item }));
    await this.reload();
    return ids;
  }

  // Sets the window's size, waits until the page has it and lets the style
  // sheet follow it (at the next rendering).
  async resize(width, height) {
    await this.driver.manage().window().setRect({ width, height });
    await waitFor(
      async () => {
        const [w, h] = await this.app.script(() => [innerWidth, innerHeight]);
        return w === width && h === height;
      },
      { what: `the window at ${width} x ${height}` },
    );
    await this.app.asyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  }

  async reload() {
    await this.driver.navigate().refresh();
    await this.app.waitForPage();
    await waitFor(() => this.app.script(() => !document.querySelector('#itemList .empty-list') ||
      document.querySelector('#itemList .empty-list').textContent !== 'No items yet.'),
    { what: 'the first list render' });
  }

  // Watches an element from inside the page and records each change of its
  // classes with a time stamp, for checks of timing that WebDriver's own
  // round trips would blur.
  watchClasses(id) {
    return this.app.script((elId) => {
      const el = document.getElementById(elId);
      window.__classLog = [];
      new MutationObserver(() =>
        window.__classLog.push([performance.now(), el.className, el.textContent]),
      ).observe(el, { attributes: true, attributeFilter: ['class'] });
    }, id);
  }

  classLog() {
    return this.app.script(() => window.__classLog);
  }
}

// Holds an exclusive lock on the store file from a second connection, so the
// program's next write waits out its busy timeout and fails the way it would
// if another program held the file.
async function lockStore(dbPath) {
  const child = spawn('sqlite3', [dbPath], { stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (c) => (out += c));
  child.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  await waitFor(() => out.includes('locked'), { what: 'the store lock' });
  return {
    async release() {
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.stdin.end('ROLLBACK;\n.quit\n');
      await gone;
    },
  };
}

// Reads the store file directly with the sqlite3 tool.
function queryStore(dbPath, sql) {
  return new Promise((resolve, reject) => {
    const child = spawn('sqlite3', ['-json', dbPath, sql]);
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => (out += c));
    child.stderr.on('data', (c) => (err += c));
    child.on('exit', (code) =>
      code === 0 ? resolve(out.trim() ? JSON.parse(out) : []) : reject(new Error(err)),
    );
  });
}

module.exports = { ARTIFACTS_DIR, Page, lockStore, queryStore };

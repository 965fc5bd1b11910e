'use strict';
// Harness for tests of the real program window: starts WebKitWebDriver, starts
// the automation build of the program in a home folder of its own, calls the
// bridge from inside the page, and ends it all again. Meant to run inside one
// `xvfb-run -a dbus-run-session --` (see ../run).

const { Builder } = require('selenium-webdriver');
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');

const execFileAsync = promisify(execFile);

const REPO_DIR = path.resolve(__dirname, '..', '..', '..');
const PAGE_DIR = path.join(REPO_DIR, 'page');
const APP_ID = 'com.corvantis.inventory';
const ORIGIN = 'corvantis://app';
const START_PAGE = `${ORIGIN}/index.html`;

function buildDir() {
  const dir = process.env.CORVANTIS_BUILD_DIR;
  if (!dir) throw new Error('CORVANTIS_BUILD_DIR is not set (use tests/e2e/run BUILD_DIR)');
  return path.resolve(dir);
}

// The test build, which lets WebKit automation in when given --automation.
const automationBinary = () => path.join(buildDir(), 'host', 'corvantis-inventory-automation');
// The program users run; automation can never reach it.
const programBinary = () => path.join(buildDir(), 'host', 'corvantis-inventory');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A home folder with its own XDG directories, so a test never meets the
// user's data and each start can choose a fresh or an existing store.
function makeHome(label = 'home') {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `corvantis-${label}-`));
  const dirs = {
    HOME: root,
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    XDG_STATE_HOME: path.join(root, 'state'),
  };
  for (const dir of Object.values(dirs)) fs.mkdirSync(dir, { recursive: true });
  const dataDir = path.join(dirs.XDG_DATA_HOME, APP_ID);
  return {
    root,
    env: dirs,
    dataDir,
    dbPath: path.join(dataDir, 'inventory.db'),
    remove() {
      // A web or network process that is still ending may write into the
      // cache folder while it is removed: end whatever still runs with this
      // home first, then remove (rmSync also retries on ENOTEMPTY and EBUSY).
      endProcessesOf(this);
      fs.rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}

// Processes started with home (the program and its web processes), as
// "pid command line" texts, leaving out the pids in except.
function processesOf(home, except = []) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const environ = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (environ.includes(`HOME=${home.root}`) && !except.includes(Number(pid))) {
        found.push(`${pid} ${fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ')}`);
      }
    } catch {
      /* gone already, or not ours to read */
    }
  }
  return found;
}

const sleepSync = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

// Asks what still runs with home to end, and kills what has not ended after
// five seconds; returns once none is left (or after ten seconds).
function endProcessesOf(home) {
  const pids = () => processesOf(home).map((line) => Number(line.split(' ')[0]));
  const signal = (name) => {
    for (const pid of pids()) {
      try {
        process.kill(pid, name);
      } catch {
        /* ended meanwhile */
      }
    }
  };
  signal('SIGTERM');
  for (let waited = 0; pids().length > 0 && waited < 10000; waited += 50) {
    if (waited === 5000) signal('SIGKILL');
    sleepSync(50);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(check, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    let value;
    try {
      value = await check();
    } catch {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// One WebKitWebDriver on a loopback port. The program it starts inherits its
// environment, which is how the program gets the test's home folder, and
// its working folder, the home too (GTK's "Print to File" writes there).
async function startDriver(env) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], {
    env: { ...process.env, ...env },
    cwd: env.HOME,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const url = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${stderr}`);
      const res = await fetch(`${url}/status`);
      return res.ok;
    },
    { what: 'WebKitWebDriver' },
  );
  return {
    url,
    pid: child.pid,
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await Promise.race([gone, sleep(3000)]);
    },
  };
}

// Runs in the page: calls the bridge and reports how the promise settled,
// keeping the rejection value's type so tests can see it is a bare string.
function pageCall(command, args, hasArgs, done) {
  const bridge = window.corvantisBridge;
  const pending = hasArgs ? bridge.invoke(command, args) : bridge.invoke(command);
  pending.then(
    (value) => done({ ok: value === undefined ? '__undefined__' : value }),
    (error) => done({ err: error, type: typeof error, isError: error instanceof Error }),
  );
}

class App {
  constructor(driver, webdriver, home) {
    this.driver = driver;
    this.webdriver = webdriver;
    this.home = home;
  }

  // Runs script in the page; the last argument of an async script is its callback.
  script(fn, ...args) {
    return this.webdriver.executeScript(fn, ...args);
  }

  asyncScript(fn, ...args) {
    return this.webdriver.executeAsyncScript(fn, ...args);
  }

  // Runs fn(module, ...args) in the page with one of the page's own modules
  // (a file name in page/, such as 'item-editor.js'): the same instance the
  // page uses, since a module is loaded once per address. Answers what fn
  // returns, once it has settled.
  inPage(moduleFile, fn, ...args) {
    return this.asyncScript(
      `const done = arguments[arguments.length - 1];
       const args = Array.prototype.slice.call(arguments, 0, -1);
       import(${JSON.stringify(`${ORIGIN}/${moduleFile}`)})
         .then((m) => (${fn.toString()})(m, ...args))
         .then((value) => done({ value }), (e) => done({ error: String(e && e.stack || e) }));`,
      ...args,
    ).then((answer) => {
      if ('error' in answer) throw new Error(`in the page: ${answer.error}`);
      return answer.value;
    });
  }

  // {ok: result} or {err, type, isError}. Leave args out to send no argument
  // object at all.
  call(command, ...rest) {
    const hasArgs = rest.length > 0;
    return this.asyncScript(pageCall, command, hasArgs ? rest[0] : null, hasArgs);
  }

  // The result of a call that must succeed.
  async ok(command, ...rest) {
    const answer = await this.call(command, ...rest);
    if (!('ok' in answer)) throw new Error(`${command} failed: ${JSON.stringify(answer)}`);
    return answer.ok;
  }

  async waitForPage() {
    await waitFor(
      () =>
        this.script(
          () => document.readyState === 'complete' && typeof window.corvantisBridge === 'object',
        ),
      { timeout: 20000, what: 'the page and its bridge' },
    );
  }

  // The X window of the program, for xdotool.
  async windowId() {
    return waitFor(async () => {
      const { stdout } = await execFileAsync('xdotool', [
        'search', '--onlyvisible', '--name', '^Corvantis Inventory$',
      ]);
      return stdout.trim().split('\n').filter(Boolean).pop();
    }, { what: 'the program window' });
  }

  // Ends the session and the driver, then waits (a few seconds at most) for
  // the program and its web processes to be gone, so the home folder is free.
  async quit() {
    try {
      await this.webdriver.quit();
    } finally {
      await this.driver.stop();
      await waitFor(() => processesOf(this.home).length === 0, { timeout: 5000 }).catch(() => {});
    }
  }
}

// Starts the automation build on home (a fresh one unless given) and waits
// until its page has loaded with the bridge in place. busyTimeoutMs shortens
// the program's wait for a store another process holds, for tests of what a
// refusal shows; the wait itself is the core tests' to prove.
async function launch({ home = makeHome(), extraEnv = {}, busyTimeoutMs } = {}) {
  const args = ['--automation'];
  if (busyTimeoutMs !== undefined) args.push(`--busy-timeout=${busyTimeoutMs}`);
  const driver = await startDriver({ ...home.env, ...extraEnv });
  let webdriver;
  try {
    webdriver = await new Builder()
      .usingServer(driver.url)
      .withCapabilities({
        browserName: 'corvantis-inventory-automation',
        'webkitgtk:browserOptions': { binary: automationBinary(), args },
      })
      .build();
    await webdriver.manage().setTimeouts({ script: 120000, pageLoad: 30000 });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  const app = new App(driver, webdriver, home);
  try {
    await app.waitForPage();
  } catch (error) {
    await app.quit();
    throw error;
  }
  return app;
}

async function xdotool(...args) {
  const { stdout } = await execFileAsync('xdotool', args.map(String));
  return stdout.trim();
}

async function visibleWindows() {
  try {
    const out = await xdotool('search', '--onlyvisible', '--name', '.*');
    return out.split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

async function windowGeometry(id) {
  const out = await xdotool('getwindowgeometry', '--shell', id);
  const get = (key) => Number(out.match(new RegExp(`${key}=(-?\\d+)`))[1]);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}

// Waits for a visible top-level window that is not among before (a list
// from visibleWindows()), such as a dialog the program opens, and puts the
// pointer over it: with no window manager the keyboard follows the pointer.
// Windows smaller than minSize (tooltips, menus) are passed over; a question
// asked over a dialog may be smaller than the dialog itself.
async function waitForNewWindow(before, { timeout = 15000, minSize = 200 } = {}) {
  const known = new Set(before);
  return waitFor(
    async () => {
      for (const id of await visibleWindows()) {
        if (known.has(id)) continue;
        const box = await windowGeometry(id);
        if (box.width < minSize || box.height < minSize) continue;
        await xdotool('mousemove', box.x + Math.floor(box.width / 2), box.y + 10);
        return id;
      }
      return null;
    },
    { timeout, interval: 100, what: 'a new window' },
  );
}

// Runs the program users run, directly, and collects how it ended.
function runProgram({ home, timeout = 20000 }) {
  return new Promise((resolve) => {
    const child = spawn(programBinary(), [], {
      env: { ...process.env, ...home.env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => (stdout += c));
    child.stderr.on('data', (c) => (stderr += c));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
  });
}

// A stand-in browser for the session: a .desktop handler for https whose
// command writes the address it was given to a file.
function installTestBrowser(home) {
  const handler = path.join(home.root, 'test-browser.sh');
  const opened = path.join(home.root, 'opened-url');
  fs.writeFileSync(handler, `#!/bin/sh\nprintf '%s' "$1" > '${opened}.tmp' && mv '${opened}.tmp' '${opened}'\n`);
  fs.chmodSync(handler, 0o755);
  const apps = path.join(home.env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(
    path.join(apps, 'corvantis-test-browser.desktop'),
    [
      '[Desktop Entry]', 'Type=Application', 'Name=Test Browser', `Exec=${handler} %u`,
      'MimeType=x-scheme-handler/https;', 'NoDisplay=true', '',
    ].join('\n'),
  );
  fs.writeFileSync(
    path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=corvantis-test-browser.desktop\n',
  );
  return opened;
}

// Makes a script the default file manager of home (what opens a folder):
// it writes the path it is given to the answered file. Added to the
// defaults installTestBrowser may have set.
function installTestFileManager(home) {
  const handler = path.join(home.root, 'test-file-manager.sh');
  const opened = path.join(home.root, 'opened-folder');
  fs.writeFileSync(handler, `#!/bin/sh\nprintf '%s' "$1" > '${opened}.tmp' && mv '${opened}.tmp' '${opened}'\n`);
  fs.chmodSync(handler, 0o755);
  const apps = path.join(home.env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(
    path.join(apps, 'corvantis-test-file-manager.desktop'),
    [
      '[Desktop Entry]', 'Type=Application', 'Name=Test File Manager', `Exec=${handler} %f`,
      'MimeType=inode/directory;', 'NoDisplay=true', '',
    ].join('\n'),
  );
  const list = path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list');
  const line = 'inode/directory=corvantis-test-file-manager.desktop\n';
  if (fs.existsSync(list)) fs.appendFileSync(list, line);
  else fs.writeFileSync(list, `[Default Applications]\n${line}`);
  return opened;
}

module.exports = {
  installTestBrowser,
  installTestFileManager,
  startDriver,
  APP_ID,
  ORIGIN,
  PAGE_DIR,
  START_PAGE,
  automationBinary,
  programBinary,
  makeHome,
  launch,
  processesOf,
  runProgram,
  sleep,
  visibleWindows,
  waitFor,
  waitForNewWindow,
  windowGeometry,
  xdotool,
};

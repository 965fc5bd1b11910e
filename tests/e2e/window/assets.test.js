'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, PAGE_DIR } = require('../lib/app');

// Fetches path from inside the page; the body comes back as base64 so every
// byte is compared, not a decoded text.
function pageFetch(target, done) {
  fetch(target)
    .then(async (res) => {
      const bytes = new Uint8Array(await res.arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      done({
        status: res.status,
        type: res.headers.get('content-type'),
        csp: res.headers.get('content-security-policy'),
        body: btoa(binary),
      });
    })
    .catch((error) => done({ error: String(error) }));
}

const CSP =
  "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; " +
  "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// A one-pixel PNG as a data URL, the form the business logo takes.
const PIXEL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

// Runs in the page: tries each thing the policy must refuse or allow and
// reports what happened, with the violations the page saw.
function tryUnderPolicy(pixel, done) {
  const seen = [];
  document.addEventListener('securitypolicyviolation', (e) => seen.push(e.violatedDirective));
  window.__ran = [];
  const box = document.createElement('div');
  document.body.appendChild(box);

  const inline = document.createElement('script');
  inline.textContent = "window.__ran.push('inline script')";
  box.appendChild(inline);

  box.insertAdjacentHTML('beforeend', '<img src="corvantis://app/none.png" onerror="window.__ran.push(\'onerror\')">');
  box.insertAdjacentHTML('beforeend', '<button id="cspButton" onclick="window.__ran.push(\'onclick\')">x</button>');
  document.getElementById('cspButton').click();

  let evalRan = false;
  try {
    evalRan = eval('true');
  } catch (e) {
    evalRan = false;
  }
  box.insertAdjacentHTML('beforeend', '<div id="cspStyled" style="width: 123px">x</div>');
  const styledWidth = getComputedStyle(document.getElementById('cspStyled')).width;

  const img = new Image();
  img.onload = img.onerror = () =>
    setTimeout(() => {
      box.remove();
      done({ ran: window.__ran, evalRan, styledWidth, dataImageWidth: img.naturalWidth, seen });
    }, 200);
  img.src = pixel;
  box.appendChild(img);
}

test('embedded page assets', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const fetchAsset = (target) => app.asyncScript(pageFetch, target);
  const fileBytes = (name) => fs.readFileSync(path.join(PAGE_DIR, name));

  // Every page file is served under its own name with its media type.
  const MEDIA = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript' };
  const pageFiles = fs
    .readdirSync(PAGE_DIR, { recursive: true })
    .filter((name) => path.extname(name) in MEDIA && !/(^|\/)(node_modules|eslint)/.test(name))
    .filter((name) => !name.startsWith('styles/'));
  assert.ok(pageFiles.includes('main.js') && pageFiles.includes('db.js'), pageFiles.join(' '));
  // The stylesheets of page/styles/ are served as one, /styles.css, joined in
  // the order host/CMakeLists.txt names them.
  const cmake = fs.readFileSync(path.join(PAGE_DIR, '..', 'host', 'CMakeLists.txt'), 'utf8');
  const styleNames = cmake.match(/set\(page_styles ([^)]*)\)/)[1].split(/\s+/).filter(Boolean);
  assert.ok(styleNames.length > 1 && styleNames[0] === 'base', styleNames.join(' '));
  const joined = Buffer.concat(styleNames.map((name) => fs.readFileSync(path.join(PAGE_DIR, 'styles', `${name}.css`))));
  const cases = [
    ...pageFiles.map((name) => [`/${name}`, name, MEDIA[path.extname(name)]]),
    ['/styles.css', joined, 'text/css'],
    // A stylesheet's own path is no asset: the page document answers it.
    ['/styles/base.css', 'index.html', 'text/html'],
    // Anything else, the bare origin included, is the page document.
    ['/', 'index.html', 'text/html'],
    ['corvantis://app', 'index.html', 'text/html'],
    ['/logo.png', 'index.html', 'text/html'],
    ['/nested/dir/main.js', 'index.html', 'text/html'],
    ['/README.md', 'index.html', 'text/html'],
    ['/package.json', 'index.html', 'text/html'],
    ['/index.html?x=1#top', 'index.html', 'text/html'],
  ];
  for (const [target, file, type] of cases) {
    const what = Buffer.isBuffer(file) ? 'the joined stylesheets' : file;
    await t.test(`${target} is ${what} byte for byte as ${type}`, async () => {
      const got = await fetchAsset(target);
      assert.equal(got.error, undefined);
      assert.equal(got.status, 200);
      assert.equal(got.type, type);
      assert.equal(got.csp, CSP);
      const expected = Buffer.isBuffer(file) ? file : fileBytes(file);
      assert.ok(Buffer.from(got.body, 'base64').equals(expected), `${target} differs`);
    });
  }

  await t.test('the content-security policy refuses inline code and styles, allows data images', async () => {
    const got = await app.asyncScript(tryUnderPolicy, PIXEL);
    assert.deepEqual(got.ran, [], 'no inline script or handler ran');
    assert.equal(got.evalRan, false, 'eval is refused');
    assert.notEqual(got.styledWidth, '123px', 'a style attribute is refused');
    assert.equal(got.dataImageWidth, 1, 'a data URL image loads');
    for (const directive of ['script-src', 'style-src']) {
      assert.ok(got.seen.some((d) => d.startsWith(directive)), `${directive} in ${got.seen}`);
    }
  });

  await t.test('the page itself ran from those assets', async () => {
    // db.js defines DB only when it found the bridge as it loaded, so the
    // bridge was there before the first page script.
    const state = await app.script(() => ({
      db: typeof window.DB,
      sheets: [...document.styleSheets].map((s) => s.href),
    }));
    assert.equal(state.db, 'object');
    // The stylesheets of page/styles/, joined by the build.
    assert.deepEqual(state.sheets, ['corvantis://app/styles.css']);
  });
});

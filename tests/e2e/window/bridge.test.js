'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, sleep, waitFor } = require('../lib/app');

test('the page-side bridge', async (t) => {
  const app = await launch();
  t.after(() => app.quit());

  await t.test('is a frozen global that page code cannot replace', async () => {
    const state = await app.script(() => {
      const bridge = window.corvantisBridge;
      const descriptor = Object.getOwnPropertyDescriptor(window, 'corvantisBridge');
      window.corvantisBridge = { invoke: () => 'replaced' };
      try {
        bridge.invoke = () => 'replaced';
      } catch {
        /* frozen: sloppy or strict, it must not stick */
      }
      return {
        frozen: Object.isFrozen(bridge),
        writable: descriptor.writable,
        configurable: descriptor.configurable,
        same: window.corvantisBridge === bridge,
        keys: Object.keys(bridge),
        invoke: typeof bridge.invoke,
        reads: Object.isFrozen(bridge.reads) && bridge.reads.includes('list_items') && !bridge.reads.includes('save_item'),
      };
    });
    assert.deepEqual(state, {
      frozen: true,
      writable: false,
      configurable: false,
      same: true,
      keys: ['invoke', 'reads'],
      invoke: 'function',
      // The reading commands' names, frozen, from the program's table.
      reads: true,
    });
  });

  await t.test('a call with no argument object reaches commands without arguments', async () => {
    assert.deepEqual(await app.call('list_items'), { ok: [] });
    const business = await app.ok('get_business');
    assert.deepEqual(business, {
      name: 'My Business', email: '', phone: '', address: '', logo: '', currency: 'USD',
    });
  });

  await t.test('text of every UTF-8 length and JSON escape comes back exactly', async () => {
    const names = ['Würth Schraube', 'Café €5 — «ok»', '📦 box of 10 🔩', '日本の釘', 'quote " back\\ slash\nline\ttab'];
    const ids = [];
    for (const name of names) ids.push(await app.ok('save_item', { item: { name, notes: name } }));
    const listed = await app.ok('list_items');
    assert.deepEqual(listed.map((i) => i.name).sort(), [...names].sort());
    for (const [n, id] of ids.entries()) assert.equal((await app.ok('get_item', { id })).notes, names[n]);
    for (const id of ids) await app.ok('delete_item', { id });
  });

  await t.test('a failing command rejects with the bare error text', async () => {
    const cases = [
      [['get_item', { id: 987654 }], 'Query returned no rows'],
      [['list_item'], 'Command list_item not found'],
      // A NUL must not cut the name down to a command that exists.
      [['list_items\u0000extra'], 'Command list_items\u0000extra not found'],
      [['save_item', { item: { name: '   ' } }], 'name required'],
      [['get_item'], 'invalid args `id` for command `get_item`: command get_item missing required key id'],
    ];
    for (const [call, text] of cases) {
      const answer = await app.call(...call);
      assert.deepEqual(answer, { err: text, type: 'string', isError: false }, call[0]);
    }
    const mistyped = await app.call('get_item', { id: 3.5 });
    assert.equal(mistyped.type, 'string');
    assert.match(mistyped.err, /^invalid args `id` for command `get_item`: /);
  });

  await t.test('arguments that cannot travel as JSON reject without a call', async () => {
    const answer = await app.asyncScript((done) => {
      const args = {};
      args.self = args;
      window.corvantisBridge.invoke('save_item', args).then(
        (v) => done({ ok: v }),
        (e) => done({ err: e, type: typeof e }),
      );
    });
    assert.equal(answer.type, 'string');
    assert.ok(!('ok' in answer));
  });

  await t.test('records keep their key order', async () => {
    const id = await app.ok('save_item', { item: { name: 'Order', notes: 'n' } });
    const keys = await app.asyncScript((itemId, done) => {
      window.corvantisBridge.invoke('get_item', { id: itemId }).then((item) => done(Object.keys(item)));
    }, id);
    assert.deepEqual(keys, [
      'id', 'name', 'sku', 'category', 'quantity', 'unit_cost', 'unit_price', 'low_stock',
      'supplier', 'notes', 'order_pack', 'min_order', 'barcodes',
    ]);
    await app.ok('delete_item', { id });
  });

  await t.test('500 concurrent calls are each answered with their own result', async () => {
    const ids = [];
    for (let i = 0; i < 20; i += 1) {
      ids.push(await app.ok('save_item', { item: { name: `burst-${i}`, quantity: i } }));
    }
    // All 500 in flight at once: reads of existing items, reads of missing
    // ones (which fail) and whole-list reads, interleaved.
    const answers = await app.asyncScript((idsIn, done) => {
      const bridge = window.corvantisBridge;
      const calls = [];
      for (let i = 0; i < 500; i += 1) {
        const k = i % 20;
        let pending;
        if (i % 25 === 0) pending = bridge.invoke('list_items').then((list) => ({ i, count: list.length }));
        else if (i % 2) pending = bridge.invoke('get_item', { id: idsIn[k] }).then((item) => ({ i, name: item.name, quantity: item.quantity }));
        else pending = bridge.invoke('get_item', { id: 100000 + i }).then(() => ({ i, unexpected: true }));
        calls.push(pending.catch((err) => ({ i, err })));
      }
      Promise.all(calls).then(done);
    }, ids);
    assert.equal(answers.length, 500);
    answers.forEach((answer, i) => {
      if (i % 25 === 0) assert.deepEqual(answer, { i, count: 20 });
      else if (i % 2) assert.deepEqual(answer, { i, name: `burst-${i % 20}`, quantity: i % 20 });
      else assert.deepEqual(answer, { i, err: 'Query returned no rows' });
    });
  });

  await t.test('a 2.8 MB logo data URL passes whole both ways', async () => {
    const result = await app.asyncScript((done) => {
      const bytes = new Uint8Array(2100000);
      for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 7919) % 251;
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      const logo = `data:image/png;base64,${btoa(binary)}`;
      const bridge = window.corvantisBridge;
      bridge
        .invoke('save_logo', { logo })
        .then(() => bridge.invoke('get_business'))
        .then((business) => done({ sent: logo.length, same: business.logo === logo }))
        .catch((err) => done({ err }));
    });
    assert.equal(result.err, undefined);
    assert.ok(result.sent > 2800000, `logo was only ${result.sent} characters`);
    assert.equal(result.same, true);
    await app.ok('remove_logo');
  });
});

test('calls that do not come from the program page with its key', async (t) => {
  const app = await launch();
  t.after(() => app.quit());

  // What the store holds, read through the real bridge.
  const snapshot = async () => ({
    items: await app.ok('list_items'),
    business: await app.ok('get_business'),
  });
  const before = await snapshot();
  const writes = [
    ['save_item', { item: { name: 'Intruder' } }],
    ['save_business', { business: { name: 'Taken over' } }],
    ['save_logo', { logo: 'data:,x' }],
  ];

  await t.test('posting to the handler directly, without or with a wrong key, is refused', async () => {
    const answers = await app.asyncScript((writesIn, done) => {
      const handler = window.webkit.messageHandlers.corvantis;
      const messages = [];
      for (const [command, args] of writesIn) {
        const text = JSON.stringify(args);
        messages.push({ command, args: text });
        messages.push({ key: '', command, args: text });
        messages.push({ key: '0'.repeat(32), command, args: text });
        messages.push({ key: null, command, args: text });
        messages.push(JSON.stringify({ command, args }));
      }
      Promise.all(messages.map((m) => handler.postMessage(m).then((a) => JSON.stringify(a), (e) => `threw ${e}`))).then(done);
    }, writes);
    assert.equal(answers.length, writes.length * 5);
    for (const answer of answers) assert.deepEqual(JSON.parse(answer), { err: 'call refused' });
    assert.deepEqual(await snapshot(), before);
  });

  for (const [label, sandbox] of [
    ['a frame of another origin', 'allow-scripts'],
    ['a same-origin frame', null],
  ]) {
    await t.test(`${label} gets no bridge and its calls are refused`, async () => {
      // The page's content-security policy refuses inline scripts in a
      // frame too, so the frame's part runs through WebDriver inside it.
      const frame = await app.asyncScript((sandboxIn, done) => {
        const el = document.createElement('iframe');
        if (sandboxIn) el.setAttribute('sandbox', sandboxIn);
        el.srcdoc = '<p>frame</p>';
        el.onload = () => done(el);
        document.body.appendChild(el);
      }, sandbox);
      await app.webdriver.switchTo().frame(frame);
      let report;
      try {
        report = await app.asyncScript((writesIn, done) => {
          const handlers = window.webkit && window.webkit.messageHandlers;
          const handler = handlers && handlers.corvantis;
          const found = { origin: String(window.origin), bridge: typeof window.corvantisBridge };
          const posts = handler
            ? writesIn.map(([command, args]) =>
                handler.postMessage({ command, args: JSON.stringify(args) }).then((a) => JSON.stringify(a), (e) => `threw ${e}`),
              )
            : [];
          Promise.all(posts).then((answers) => done({ ...found, answers }));
        }, writes);
      } finally {
        await app.webdriver.switchTo().defaultContent();
        await app.script((el) => el.remove(), frame);
      }
      assert.equal(report.bridge, 'undefined');
      if (sandbox) assert.equal(report.origin, 'null');
      for (const answer of report.answers) assert.deepEqual(JSON.parse(answer), { err: 'call refused' });
      assert.deepEqual(await snapshot(), before);
    });
  }

  await t.test('the page cannot be navigated away from the program origin', async () => {
    for (const target of ['data:text/html,<p>elsewhere</p>', 'file:///etc/hostname', 'about:blank#top']) {
      await app.script((to) => {
        window.location.href = to;
      }, target);
      await sleep(400);
      assert.equal(await app.script(() => window.location.href), 'corvantis://app/index.html');
      assert.equal(await app.script(() => typeof window.corvantisBridge), 'object');
    }
    assert.equal(await app.script(() => window.open('data:text/html,<p>popup</p>')), null);
  });

  await t.test('the same writes through the real bridge do reach the store', async () => {
    for (const [command, args] of writes) await app.ok(command, args);
    const after = await snapshot();
    assert.deepEqual(after.items.map((item) => item.name), ['Intruder']);
    assert.equal(after.business.name, 'Taken over');
  });
});

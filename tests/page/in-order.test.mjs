// Answers applied in the order they were asked, whatever order they come in.
import test from 'node:test';
import assert from 'node:assert/strict';
import { InOrder } from '../../page/rules/in-order.js';

// A promise with its resolve and reject at hand.
function later() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((res) => setImmediate(res));

test('a value with nothing waiting before it is applied at once', () => {
  const applied = [];
  const q = new InOrder((a) => applied.push(a));
  q.push('AP-1');
  assert.deepEqual(applied, ['AP-1']);
  q.push('BO-6');
  assert.deepEqual(applied, ['AP-1', 'BO-6']);
  assert.equal(q.waiting, 0);
});

test('values behind a slow answer wait for it, then all go in the order asked', async () => {
  const applied = [];
  const q = new InOrder((a) => applied.push(a));
  const first = later();
  const second = later();
  q.push('sku-1');
  q.push(first.promise);
  q.push('sku-2');
  q.push(second.promise);
  q.push('sku-3');
  assert.deepEqual(applied, ['sku-1']);
  // The later answer comes first: nothing moves until the earlier one does.
  second.resolve('case');
  await settle();
  assert.deepEqual(applied, ['sku-1']);
  assert.equal(q.waiting, 4);
  first.resolve('piece');
  await settle();
  assert.deepEqual(applied, ['sku-1', 'piece', 'sku-2', 'case', 'sku-3']);
  assert.equal(q.waiting, 0);
});

test('a failed answer is applied as undefined and does not stop the rest', async () => {
  const applied = [];
  const q = new InOrder((a) => applied.push(a));
  const failing = later();
  q.push(failing.promise);
  q.push('after');
  failing.reject(new Error('store gone'));
  await settle();
  assert.deepEqual(applied, [undefined, 'after']);
});

test('cleared answers are never applied, and the queue goes on with new ones', async () => {
  const applied = [];
  const q = new InOrder((a) => applied.push(a));
  const old = later();
  q.push(old.promise);
  q.push('old sku');
  q.clear();
  q.push('new sku');
  old.resolve('old code');
  await settle();
  assert.deepEqual(applied, ['new sku']);
});

test('a value pushed while an answer is applied goes after the ones waiting', async () => {
  const applied = [];
  const slow = later();
  const q = new InOrder((a) => {
    applied.push(a);
    if (a === 'first') q.push('pushed in apply');
  });
  q.push(slow.promise);
  q.push('second');
  slow.resolve('first');
  await settle();
  assert.deepEqual(applied, ['first', 'second', 'pushed in apply']);
});

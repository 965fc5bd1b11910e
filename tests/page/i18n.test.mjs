// The interface's words: lookup by English text, plural forms per language,
// contexts, named values, and English for what a catalog lacks.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setCatalog, t, tc, tn } from '../../page/rules/i18n.js';

test('a text the catalog has is translated, one it lacks stays English, values go in by name', () => {
  setCatalog('de', { Save: 'Speichern', 'Saved {name}': '{name} gespeichert', Empty: '' });
  assert.equal(t('Save'), 'Speichern');
  assert.equal(t('Saved {name}', { name: 'Bolt' }), 'Bolt gespeichert');
  assert.equal(t('Cancel'), 'Cancel');
  assert.equal(t('Empty'), 'Empty', 'an untranslated entry shows the English');
  assert.equal(t('Saved {name}', { other: 1 }), '{name} gespeichert', 'a missing value shows');
  assert.equal(t('{a}{a}', { a: '$1' }), '$1$1', 'a value is put in as it is');
  setCatalog('en', {});
});

// language, count, then the form chosen from ["form 0", "form 1"]
const PLURALS = [
  ['de', 0, 'form 1'],
  ['de', 1, 'form 0'],
  ['de', 2, 'form 1'],
  ['fr', 0, 'form 0'],
  ['fr', 1, 'form 0'],
  ['fr', 2, 'form 1'],
  ['pt-BR', 0, 'form 0'],
  ['pt-BR', 1.5, 'form 1'],
  ['nl', -1, 'form 0'],
  ['xx', 0, 'form 1'],
];

test('each language chooses its plural form', () => {
  for (const [language, n, form] of PLURALS) {
    setCatalog(language, { '{n} item': ['form 0', 'form 1'] });
    assert.equal(tn('{n} item', '{n} items', n), form, `${language} ${n}`);
  }
  setCatalog('en', {});
  assert.equal(tn('{n} item', '{n} items', 1), '1 item');
  assert.equal(tn('{n} item', '{n} items', 0), '0 items');
  assert.equal(tn('{n} item', '{n} items', 1234, { n: '1,234' }), '1,234 items', 'a formatted count');
});

test('a context keeps two meanings of one English word apart', () => {
  setCatalog('de', { 'verb\u0004Order': 'Bestellen', Order: 'Bestellung' });
  assert.equal(tc('verb', 'Order'), 'Bestellen');
  assert.equal(t('Order'), 'Bestellung');
  assert.equal(tc('noun', 'Order'), 'Order');
  setCatalog('en', {});
});

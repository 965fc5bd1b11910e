// Typed numbers × regions: what a number field reads from what was typed.
import test from 'node:test';
import assert from 'node:assert/strict';
import { LANGUAGES, fieldText, readTyped } from '../../page/rules/region.js';

const NNBSP = '\u202F';
const NBSP = '\u00A0';
const R = NaN; // refused

// text, then what en, de, fr, es, it, nl and pt-BR read from it.
const CASES = [
  ['2', 2, 2, 2, 2, 2, 2, 2],
  ['2,5', R, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5],
  ['2.5', 2.5, R, R, R, R, R, R],
  // Ambiguous: a grouping mark in one region, the decimal mark in another.
  ['1.234', 1.234, 1234, R, 1234, 1234, 1234, 1234],
  ['1,234', 1234, 1.234, 1.234, 1.234, 1.234, 1.234, 1.234],
  ['1.234,50', R, 1234.5, R, 1234.5, 1234.5, 1234.5, 1234.5],
  ['1,234.50', 1234.5, R, R, R, R, R, R],
  ['1.234.567,8', R, 1234567.8, R, 1234567.8, 1234567.8, 1234567.8, 1234567.8],
  ['1,234,567.8', 1234567.8, R, R, R, R, R, R],
  [`1 234,50`, R, R, 1234.5, R, R, R, R],
  [`1${NBSP}234,50`, R, R, 1234.5, R, R, R, R],
  [`1${NNBSP}234${NNBSP}567`, R, R, 1234567, R, R, R, R],
  ['0,125', R, 0.125, 0.125, 0.125, 0.125, 0.125, 0.125],
  [',5', R, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5],
  ['.5', 0.5, R, R, R, R, R, R],
  ['-4,5', R, -4.5, -4.5, -4.5, -4.5, -4.5, -4.5],
  ['-4.5', -4.5, R, R, R, R, R, R],
  ['  7  ', 7, 7, 7, 7, 7, 7, 7],
  ['0', 0, 0, 0, 0, 0, 0, 0],
  // Refused everywhere: never 0, never NaN sent on.
  ['', R, R, R, R, R, R, R],
  ['   ', R, R, R, R, R, R, R],
  ['abc', R, R, R, R, R, R, R],
  ['12 kg', R, R, R, R, R, R, R],
  ['1e3', R, R, R, R, R, R, R],
  ['1,2,3', R, R, R, R, R, R, R],
  ['1.2.3', R, R, R, R, R, R, R],
  ['12,34.5', R, R, R, R, R, R, R],
  ['1.23,4', R, R, R, R, R, R, R],
  ['1,,234', R, R, R, R, R, R, R],
  ['1.234.5', R, R, R, R, R, R, R],
  ['1234.567,8', R, R, R, R, R, R, R],
  ['--1', R, R, R, R, R, R, R],
  ['-', R, R, R, R, R, R, R],
  [',', R, R, R, R, R, R, R],
  ['.', R, R, R, R, R, R, R],
  ['0x10', R, R, R, R, R, R, R],
  ['Infinity', R, R, R, R, R, R, R],
  ['1 234', R, R, 1234, R, R, R, R],
  ['1234 5', R, R, R, R, R, R, R],
];

test('typed numbers are read the region’s way and anything else is refused', () => {
  for (const [text, ...wanted] of CASES) {
    LANGUAGES.forEach((language, i) => {
      assert.ok(Object.is(readTyped(text, language), wanted[i]), `${JSON.stringify(text)} in ${language}: ${readTyped(text, language)}, wanted ${wanted[i]}`);
    });
  }
});

test('an unknown language reads as English', () => {
  assert.equal(readTyped('1,234.5', 'sv'), 1234.5);
  assert.ok(Number.isNaN(readTyped('2,5', undefined)));
});

test('a number put into a field reads back as itself in every region', () => {
  for (const v of [0, 2.5, -4.5, 1234.5, 0.125, 1e-7 * 0 + 0.1 + 0.2, 99999999.99]) {
    for (const language of LANGUAGES) {
      assert.equal(readTyped(fieldText(v, language), language), v, `${v} in ${language}: ${fieldText(v, language)}`);
    }
  }
  assert.equal(fieldText(2.5, 'de'), '2,5');
  assert.equal(fieldText(2.5, 'en'), '2.5');
});

test('stored times are shown the region’s way and English keeps its own form', async () => {
  const { localTime } = await import('../../page/rules/journal-period.js');
  const stored = '2026-03-10 12:05:00';
  assert.match(localTime(stored), /^2026-03-\d\d \d\d:\d\d$/);
  assert.match(localTime(stored, 'de'), /^\d\d\.03\.2026, \d\d:\d\d$/);
  assert.match(localTime(stored, 'fr'), /^\d\d\/03\/2026 \d\d:\d\d$/);
  assert.match(localTime(stored, 'pt-BR'), /^\d\d\/03\/2026,? \d\d:\d\d$/);
  assert.match(localTime(stored, 'nl'), /^\d\d-03-2026,? \d\d:\d\d$/);
  // What is no stored time stays as it is.
  assert.equal(localTime('soon', 'de'), 'soon');
});

// A command's error text as the user reads it. The core answers fixed
// English texts, some with a value after a fixed beginning ("Backup failed:
// No space left on device", the import's "line 4: a new item needs a name").
// A fixed one shows in the interface language; one with a value shows its
// beginning in the language and the value as it came (itself in the
// language when it is one of the core's fixed texts); anything else shows
// as it came.

import { hasText, t } from './i18n.js';

// The beginnings the core puts a value after, each with its words; value(i)
// is the i-th value, shown in turn the way this module shows a text.
const VALUED = [
  [/^Backup failed: ([\s\S]+)$/u, (value) => t('Backup failed: {reason}', { reason: value(1) })],
  [/^Nothing was restored: ([\s\S]+)$/u, (value) => t('Nothing was restored: {reason}', { reason: value(1) })],
  [/^Nothing was imported: ([\s\S]+)$/u, (value) => t('Nothing was imported: {reason}', { reason: value(1) })],
  [/^Cannot read this file: ([\s\S]+)$/u, (value) => t('Cannot read this file: {reason}', { reason: value(1) })],
  [
    /^This backup cannot be restored: ([\s\S]+)$/u,
    (value) => t('This backup cannot be restored: {reason}', { reason: value(1) }),
  ],
  [
    /^Cannot read the backup folder: ([\s\S]+)$/u,
    (value) => t('Cannot read the backup folder: {reason}', { reason: value(1) }),
  ],
  // What a failed backup says after "Backup failed: ".
  [
    /^cannot make the backup folder: ([\s\S]+)$/u,
    (value) => t('cannot make the backup folder: {reason}', { reason: value(1) }),
  ],
  [
    /^cannot read the backup folder: ([\s\S]+)$/u,
    (value) => t('cannot read the backup folder: {reason}', { reason: value(1) }),
  ],
  [/^the copy failed its check: ([\s\S]+)$/u, (value) => t('the copy failed its check: {reason}', { reason: value(1) })],
  [
    /^the copy holds (\d+) items and (\d+) movements where the store holds (\d+) and (\d+)$/u,
    (value, found) =>
      t('the copy holds {items} items and {movements} movements where the store holds {storeItems} and {storeMovements}', {
        items: found[1],
        movements: found[2],
        storeItems: found[3],
        storeMovements: found[4],
      }),
  ],
  // TRANSLATORS: a row of an imported file and what is wrong with it; {line} is its line number
  [/^line (\d+): ([\s\S]+)$/u, (value, found) => t('line {line}: {problem}', { line: found[1], problem: value(2) })],
];

// The import's fixed texts that come after "line N: ", and the numbers'
// refusals, which also come alone.
const LINE_PROBLEMS = {
  'a new item needs a name': () => t('a new item needs a name'),
  'the item is no longer in the store': () => t('the item is no longer in the store'),
  'a field is longer than 64 KB': () => t('a field is longer than 64 KB'),
  'a quoted field is not closed': () => t('a quoted field is not closed'),
  'a quoted field is followed by other text': () => t('a quoted field is followed by other text'),
  'quantity is out of range': () => t('quantity is out of range'),
  'unit cost is out of range': () => t('unit cost is out of range'),
  'unit price is out of range': () => t('unit price is out of range'),
  'low stock is out of range': () => t('low stock is out of range'),
  'stock value is out of range': () => t('stock value is out of range'),
  'the quantity change is out of range': () => t('the quantity change is out of range'),
};

// The import's texts that carry what the file says (a column's name, a
// cell, a code, an item's name or SKU): the words in the language, what
// the file says as it came. The first pattern that fits is taken.
const FILE_PROBLEMS = [
  [
    /^(.+) "([\s\S]*)" is not a number$/u,
    (found) => t('{column} "{value}" is not a number', { column: found[1], value: found[2] }),
  ],
  [
    /^(.+) "([\s\S]*)" is out of range$/u,
    (found) => t('{column} "{value}" is out of range', { column: found[1], value: found[2] }),
  ],
  [/^same SKU as line (\d+)$/u, (found) => t('same SKU as line {line}', { line: found[1] })],
  [/^same name as line (\d+)$/u, (found) => t('same name as line {line}', { line: found[1] })],
  [/^the same item as line (\d+)$/u, (found) => t('the same item as line {line}', { line: found[1] })],
  [
    /^(\d+) items have the SKU "([\s\S]*)"$/u,
    (found) => t('{n} items have the SKU "{sku}"', { n: found[1], sku: found[2] }),
  ],
  [
    /^(\d+) items have the name "([\s\S]*)"$/u,
    (found) => t('{n} items have the name "{name}"', { n: found[1], name: found[2] }),
  ],
  [
    /^barcode ([\s\S]+) was rounded by a spreadsheet, its last digits lost, and is not imported$/u,
    (found) => t('barcode {code} was rounded by a spreadsheet, its last digits lost, and is not imported', { code: found[1] }),
  ],
  [
    /^the check digit of barcode ([\s\S]+) is wrong: it should be (\d); the barcode is not imported$/u,
    (found) =>
      t('the check digit of barcode {code} is wrong: it should be {digit}; the barcode is not imported', {
        code: found[1],
        digit: found[2],
      }),
  ],
  [
    /^barcode ([\s\S]+?) is already on ([\s\S]+), so it is not added to ([\s\S]*)$/u,
    (found) =>
      t('barcode {code} is already on {other}, so it is not added to {item}', {
        code: found[1],
        other: found[2],
        item: found[3],
      }),
  ],
  [
    /^barcode ([\s\S]+?) is given to ([\s\S]+) on line (\d+), so it is not added to ([\s\S]*)$/u,
    (found) =>
      t('barcode {code} is given to {other} on line {line}, so it is not added to {item}', {
        code: found[1],
        other: found[2],
        line: found[3],
        item: found[4],
      }),
  ],
  [
    /^a second item named ([\s\S]+) would be made; the stored one has no SKU$/u,
    (found) => t('a second item named {name} would be made; the stored one has no SKU', { name: found[1] }),
  ],
  [
    /^a second item named ([\s\S]+) would be made; the stored one has SKU ([\s\S]+)$/u,
    (found) =>
      t('a second item named {name} would be made; the stored one has SKU {sku}', { name: found[1], sku: found[2] }),
  ],
  [/^SKU ([\s\S]+) looks rounded by a spreadsheet$/u, (found) => t('SKU {sku} looks rounded by a spreadsheet', { sku: found[1] })],
];

export function errorInLanguage(text) {
  const whole = String(text ?? '');
  if (hasText(whole)) return t(whole);
  if (Object.hasOwn(LINE_PROBLEMS, whole)) return LINE_PROBLEMS[whole]();
  for (const [pattern, say] of VALUED) {
    const found = pattern.exec(whole);
    if (found) return say((i) => errorInLanguage(found[i]), found);
  }
  // After the beginnings, so that "line 2: " is never taken for a column's name.
  for (const [pattern, say] of FILE_PROBLEMS) {
    const found = pattern.exec(whole);
    if (found) return say(found);
  }
  return whole;
}

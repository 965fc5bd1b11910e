// How backup entries read: UTC times shown on the local clock, kinds, sizes.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  backupDate,
  backupTime,
  itemsText,
  kindLabel,
  lastBackupText,
  movementsText,
  restoreQuestion,
  sizeText,
} from '../../page/rules/backup-text.js';

test('created is read as UTC', () => {
  assert.equal(backupTime('2026-12-15 10:30:05').getTime(), Date.UTC(2026, 11, 15, 10, 30, 5));
  assert.equal(backupTime('2024-02-29 23:59:59').toISOString(), '2024-02-29T23:59:59.000Z');
});

test('the date shown is the local one', () => {
  const created = '2026-12-15 23:30:00';
  const shown = new Date(Date.UTC(2026, 11, 15, 23, 30, 0)).toLocaleString(undefined, {
    dateStyle: 'medium',
    timeStyle: 'short',
  });
  assert.equal(backupDate(created), shown);
});

test('kinds read as words', () => {
  assert.deepEqual(
    ['daily', 'manual', 'before restore', 'before import'].map(kindLabel),
    ['Daily', 'Manual', 'Before restore', 'Before import'],
  );
});

test('sizes in KB, MB or GB', () => {
  const cases = [
    [0, '1 KB'],
    [1, '1 KB'],
    [1024, '1 KB'],
    [1025, '2 KB'],
    [1024 * 1023, '1023 KB'],
    [1024 * 1024, '1.0 MB'],
    [63406080, '60.5 MB'],
    [3 * 1024 * 1024 * 1024, '3.0 GB'],
  ];
  for (const [bytes, text] of cases) assert.equal(sizeText(bytes), text, String(bytes));
});

test('counts take the singular for one', () => {
  assert.equal(itemsText(1), '1 item');
  assert.equal(itemsText(0), '0 items');
  assert.equal(itemsText(12), '12 items');
  assert.equal(movementsText(1), '1 movement');
  assert.equal(movementsText(2), '2 movements');
});

test('the restore question names the date and the safety backup', () => {
  assert.equal(
    restoreQuestion('2026-12-15 10:30:00'),
    `Replace your current inventory with the backup from ${backupDate('2026-12-15 10:30:00')}? ` +
      'A backup of the current inventory is made first.',
  );
});

test('the restore question says what the restore drops: movements since, an open count', () => {
  const at = backupDate('2026-12-15 10:30:00');
  const cases = [
    [{ movements: 1 }, ' The 1 movement booked since then will be lost.'],
    [{ movements: 12, countStarted: '2026-12-15 11:00:00' }, ' The 12 movements booked since then and the open count will be lost.'],
    [{ countStarted: '2026-12-15 10:30:00' }, ' The open count will be lost.'],
    [{ movements: 3, countStarted: '2026-12-14 09:00:00' }, ' The 3 movements booked since then will be lost. The open count goes back to what it held then.'],
    [{ movements: 0, countStarted: null }, ''],
  ];
  for (const [loss, said] of cases) {
    assert.equal(
      restoreQuestion('2026-12-15 10:30:00', loss),
      `Replace your current inventory with the backup from ${at}?${said} A backup of the current inventory is made first.`,
      JSON.stringify(loss),
    );
  }
});

test('in another language the counts take its plural forms and grouping, sizes its decimal mark, kinds their place in a sentence', async () => {
  const { inLanguage } = await import('./po-texts.mjs');
  const cases = [
    // [language, items 0, items 1, items 1234, size of 60.5 MB, the last backup's kind]
    ['de', '0 Artikel', '1 Artikel', '1.234 Artikel', '60,5 MB', '(vor Wiederherstellung)'],
    ['fr', '0 article', '1 article', '1\u202F234 articles', '60,5 Mo', '(avant restauration)'],
    ['pt-BR', '0 produto', '1 produto', '1.234 produtos', '60,5 MB', '(antes de restaurar)'],
    ['nl', '0 artikelen', '1 artikel', '1.234 artikelen', '60,5 MB', '(vóór terugzetten)'],
  ];
  for (const [language, none, one, many, size, kind] of cases) {
    inLanguage(language, () => {
      assert.deepEqual([itemsText(0, language), itemsText(1, language), itemsText(1234, language)], [none, one, many], language);
      assert.equal(sizeText(63406080, language), size, language);
      assert.ok(lastBackupText({ created: '2026-12-15 10:30:00', kind: 'before restore' }, language).endsWith(kind), language);
    });
  }
});

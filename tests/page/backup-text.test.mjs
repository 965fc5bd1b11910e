// How backup entries read: UTC times shown on the local clock, kinds, sizes.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  backupDate,
  backupTime,
  countText,
  kindLabel,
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
  assert.equal(countText(1, 'item', 'items'), '1 item');
  assert.equal(countText(0, 'item', 'items'), '0 items');
  assert.equal(countText(12, 'item', 'items'), '12 items');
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

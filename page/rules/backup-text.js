// How a backup entry reads in the Backups dialog: pure, no DOM.

import { dateLocale } from './region.js';

const KIND_LABEL = {
  daily: 'Daily',
  manual: 'Manual',
  'before restore': 'Before restore',
  'before import': 'Before import',
};

// created is UTC, "YYYY-MM-DD HH:MM:SS".
export function backupTime(created) {
  const [date, time] = String(created).split(' ');
  const [y, mo, d] = date.split('-').map(Number);
  const [h, mi, s] = (time || '0:0:0').split(':').map(Number);
  return new Date(Date.UTC(y, mo - 1, d, h, mi, s));
}

// The backup's time on the local clock, as the person reads dates.
export function backupDate(created, language = 'en') {
  return backupTime(created).toLocaleString(dateLocale(language), { dateStyle: 'medium', timeStyle: 'short' });
}

export function kindLabel(kind) {
  return KIND_LABEL[kind] || String(kind);
}

export function sizeText(bytes) {
  const kb = bytes / 1024;
  if (kb < 1024) return `${Math.max(1, Math.ceil(kb))} KB`;
  const mb = kb / 1024;
  if (mb < 1024) return `${mb.toFixed(1)} MB`;
  return `${(mb / 1024).toFixed(1)} GB`;
}

export function countText(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

// The same question for a file chosen outside the list, which names the
// file, when it was last changed and how many items it holds.
export function restoreFileQuestion(file, language = 'en') {
  return (
    `Replace your current inventory with the backup ${file.file_name} from ${backupDate(file.created, language)}, ` +
    `holding ${countText(Number(file.items), 'item', 'items')}? ` +
    'A backup of the current inventory is made first.'
  );
}

// What a restore of a backup made at created drops: loss.movements booked
// since (counted by the store), loss.countStarted the UTC start of a count
// that is open now (null when none is).
export function lossText(created, { movements = 0, countStarted = null } = {}) {
  const lost = [];
  if (movements > 0) lost.push(`${countText(movements, 'movement', 'movements')} booked since then`);
  // A count begun before the backup comes back as it was then.
  const countAfter = countStarted && backupTime(countStarted) >= backupTime(created);
  if (countAfter) lost.push(lost.length ? 'the open count' : 'open count');
  let text = lost.length ? ` The ${lost.join(' and ')} will be lost.` : '';
  if (countStarted && !countAfter) text += ' The open count goes back to what it held then.';
  return text;
}

export function restoreQuestion(created, loss = {}, language = 'en') {
  return (
    `Replace your current inventory with the backup from ${backupDate(created, language)}?` +
    `${lossText(created, loss)} A backup of the current inventory is made first.`
  );
}

// How long each kind of backup is kept, from the retention rules' figures
// as backup_place answers them.
export function keptText({ daily_kept: daily, weeks_kept: weeks, safety_days: days }) {
  return (
    `Kept: the ${daily} newest daily backups and one for each of the ${weeks} weeks before them; ` +
    `"before restore" and "before import" backups ${days} days; manual ones until you delete them.`
  );
}

// The line above the list: when the newest backup was made, and its kind.
export function lastBackupText(newest, language = 'en') {
  if (!newest) return 'No backup made yet';
  return `Last backup: ${backupDate(newest.created, language)} (${kindLabel(newest.kind).toLowerCase()})`;
}

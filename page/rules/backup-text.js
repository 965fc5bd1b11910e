// How a backup entry reads in the Backups dialog: pure, no DOM.

import { t, tc, tn } from './i18n.js';
import { dateLocale, figureIn, region } from './region.js';

// A backup's kind as a label, and as a word inside a sentence.
const KIND_LABEL = {
  daily: () => t('Daily'),
  manual: () => t('Manual'),
  'before restore': () => t('Before restore'),
  'before import': () => t('Before import'),
};
const KIND_WORD = {
  daily: () => tc('backup kind', 'daily'),
  manual: () => tc('backup kind', 'manual'),
  'before restore': () => tc('backup kind', 'before restore'),
  'before import': () => tc('backup kind', 'before import'),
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
  return Object.hasOwn(KIND_LABEL, kind) ? KIND_LABEL[kind]() : String(kind);
}

function kindWord(kind) {
  return Object.hasOwn(KIND_WORD, kind) ? KIND_WORD[kind]() : String(kind);
}

// In KB, MB or GB, with the region's decimal mark ("60,5 MB" in German).
export function sizeText(bytes, language = 'en') {
  const kb = bytes / 1024;
  if (kb < 1024) return t('{size} KB', { size: Math.max(1, Math.ceil(kb)) });
  const mb = kb / 1024;
  const tenths = (v) => v.toFixed(1).replace('.', region(language).decimal);
  if (mb < 1024) return t('{size} MB', { size: tenths(mb) });
  return t('{size} GB', { size: tenths(mb / 1024) });
}

// "1 item", "1,234 items": what a backup holds.
export function itemsText(n, language = 'en') {
  return tn('{n} item', '{n} items', n, { n: figureIn(n, language) });
}

export function movementsText(n, language = 'en') {
  return tn('{n} movement', '{n} movements', n, { n: figureIn(n, language) });
}

// The same question for a file chosen outside the list, which names the
// file, when it was last changed and how many items it holds.
export function restoreFileQuestion(file, language = 'en') {
  const items = Number(file.items);
  const question = tn(
    'Replace your current inventory with the backup {file} from {date}, holding {n} item?',
    'Replace your current inventory with the backup {file} from {date}, holding {n} items?',
    items,
    { file: file.file_name, date: backupDate(file.created, language), n: figureIn(items, language) },
  );
  return `${question} ${t('A backup of the current inventory is made first.')}`;
}

// What a restore of a backup made at created drops: loss.movements booked
// since (counted by the store), loss.countStarted the UTC start of a count
// that is open now (null when none is).
// The sentences, none when nothing is lost.
export function lossText(created, { movements = 0, countStarted = null } = {}, language = 'en') {
  const lost = [];
  const n = { n: figureIn(movements, language) };
  // A count begun before the backup comes back as it was then.
  const countAfter = Boolean(countStarted) && backupTime(countStarted) >= backupTime(created);
  if (movements > 0 && countAfter) {
    lost.push(
      tn(
        'The {n} movement booked since then and the open count will be lost.',
        'The {n} movements booked since then and the open count will be lost.',
        movements,
        n,
      ),
    );
  } else if (movements > 0) {
    lost.push(tn('The {n} movement booked since then will be lost.', 'The {n} movements booked since then will be lost.', movements, n));
  } else if (countAfter) {
    lost.push(t('The open count will be lost.'));
  }
  if (countStarted && !countAfter) lost.push(t('The open count goes back to what it held then.'));
  return lost;
}

export function restoreQuestion(created, loss = {}, language = 'en') {
  return [
    t('Replace your current inventory with the backup from {date}?', { date: backupDate(created, language) }),
    ...lossText(created, loss, language),
    t('A backup of the current inventory is made first.'),
  ].join(' ');
}

// How long each kind of backup is kept, from the retention rules' figures
// as backup_place answers them.
export function keptText({ daily_kept: daily, weeks_kept: weeks, safety_days: days }) {
  return t(
    'Kept: the {daily} newest daily backups and one for each of the {weeks} weeks before them; "before restore" and "before import" backups {days} days; manual ones until you delete them.',
    { daily, weeks, days },
  );
}

// The line above the list: when the newest backup was made, and its kind.
export function lastBackupText(newest, language = 'en') {
  if (!newest) return t('No backup made yet');
  return t('Last backup: {date} ({kind})', { date: backupDate(newest.created, language), kind: kindWord(newest.kind) });
}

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
  // TRANSLATORS: a row of an imported file and what is wrong with it; {line} is its line number
  [/^line (\d+): ([\s\S]+)$/u, (value, found) => t('line {line}: {problem}', { line: found[1], problem: value(2) })],
];

// The import's fixed texts that come after "line N: ".
const LINE_PROBLEMS = {
  'a new item needs a name': () => t('a new item needs a name'),
  'the item is no longer in the store': () => t('the item is no longer in the store'),
};

export function errorInLanguage(text) {
  const whole = String(text ?? '');
  if (hasText(whole)) return t(whole);
  if (Object.hasOwn(LINE_PROBLEMS, whole)) return LINE_PROBLEMS[whole]();
  for (const [pattern, say] of VALUED) {
    const found = pattern.exec(whole);
    if (found) return say((i) => errorInLanguage(found[i]), found);
  }
  return whole;
}

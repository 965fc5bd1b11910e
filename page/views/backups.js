// The Backups dialog, opened from the top bar or the business dialog: where
// and how long the program keeps backups, the backups it keeps, making one,
// restoring or deleting one, saving a copy elsewhere and restoring from a
// file. After a restore every view shows the
// restored data.

import { state } from '../state.js';
import { esc } from '../rules/format.js';
import { fill, t } from '../rules/i18n.js';
import { $, attempt, closeDialog, openDialog, settled, showToast } from '../ui/ui.js';
import {
  backupDate,
  itemsText,
  keptText,
  kindLabel,
  lastBackupText,
  movementsText,
  restoreFileQuestion,
  restoreQuestion,
  sizeText,
} from '../rules/backup-text.js';
import { afterWrite, commit } from './refresh.js';
import { ask } from '../ui/current-view.js';

// The entries as list_backups last answered them, by name.
let listed = new Map();

function rowMarkup(entry) {
  const name = esc(entry.name);
  const meta =
    `${esc(kindLabel(entry.kind))} · ${esc(itemsText(Number(entry.items), state.language))} · ` +
    `${esc(movementsText(Number(entry.movements), state.language))} · ` +
    esc(sizeText(Number(entry.bytes), state.language));
  return (
    '<div class="backup-row">' +
    '<div class="backup-row__info">' +
    `<div class="backup-row__date">${esc(backupDate(entry.created, state.language))}</div>` +
    `<div class="backup-row__meta">${meta}</div>` +
    '</div>' +
    `<button class="btn btn-secondary btn-sm" data-action="restoreBackup" data-name="${name}">${esc(t('Restore'))}</button>` +
    `<button class="btn btn-danger btn-sm" data-action="deleteBackup" data-name="${name}">${esc(t('Delete'))}</button>` +
    '</div>'
  );
}

export async function renderBackups() {
  const box = $('backupList');
  let entries;
  try {
    entries = (await DB.listBackups()) || [];
  } catch (e) {
    console.error('list_backups failed:', e);
    listed = new Map();
    box.innerHTML = `<div class="backup-empty">${esc(t('Could not list the backups'))}</div>`;
    return;
  }
  listed = new Map(entries.map((entry) => [entry.name, entry]));
  $('backupLast').textContent = lastBackupText(entries[0], state.language);
  box.innerHTML = entries.length
    ? entries.map(rowMarkup).join('')
    : `<div class="backup-empty">${esc(t('No backups yet'))}</div>`;
}

// Where the backups are and how long they are kept, as the core says; the
// dialog's own words stay when it cannot answer.
async function renderPlace() {
  try {
    const place = await DB.backupPlace();
    // The folder's name goes into the sentence as code, the words around it
    // escaped as any text.
    const where = t('Kept in {folder}, on the same disk as the inventory: use "Save a copy…" to keep one on a USB stick as well.');
    $('backupWhere').innerHTML = fill(esc(where), { folder: `<code id="backupFolder" translate="no">${esc(place.folder)}</code>` });
    $('backupKept').textContent = keptText(place);
  } catch (e) {
    console.error('backup_place failed:', e);
  }
}

export async function openBackups() {
  if (!(await ask('mayLeaveBusiness'))) return;
  ask('closeBusiness');
  openDialog('backupsModal');
  await Promise.all([renderPlace(), renderBackups()]);
}

export async function openBackupFolder() {
  await attempt(() => DB.openBackupFolder(), (text) =>
    t('Could not open the folder: {why}', { why: text ? t(text) : t('no answer') }),
  );
}

export function closeBackups() {
  closeDialog('backupsModal');
}

// Everything the page shows comes from the store again: the profile, the
// list and counts, the count's draft and the open view. The import redraws
// the same way.
export function showRestoredData() {
  return afterWrite({ reload: true });
}

const ownText = (fallback) => (text) => text || fallback;

export async function createBackup() {
  const got = await attempt(() => DB.createBackup(), ownText(t('Backup failed')));
  if (!got) return;
  showToast(t('Backup made'));
  await renderBackups();
}

// What the store holds that a backup made at created does not: the
// movements booked since, and an open count.
async function restoreLoss(created) {
  const [since, draft] = await Promise.all([
    settled(DB.listMovements({ from: created, limit: 1 })),
    settled(DB.getCount()),
  ]);
  return {
    movements: since.error === undefined ? Number(since.value.count) || 0 : 0,
    countStarted: draft.error === undefined && draft.value ? draft.value.started : null,
  };
}

export async function restoreBackup(name) {
  const entry = listed.get(name);
  if (!entry || !confirm(restoreQuestion(entry.created, await restoreLoss(entry.created), state.language))) return;
  await commit(() => DB.restoreBackup(name), {
    reload: true,
    failed: ownText(t('Restore failed')),
    toast: t('Restored the backup from {date}', { date: backupDate(entry.created, state.language) }),
  });
  await renderBackups();
}

export async function deleteBackup(name) {
  const entry = listed.get(name);
  if (!entry || !confirm(t('Delete the backup from {date}?', { date: backupDate(entry.created, state.language) }))) return;
  const got = await attempt(() => DB.deleteBackup(name), ownText(t('Delete failed')));
  if (got) showToast(t('Backup deleted'));
  await renderBackups();
}

export async function saveBackupCopy() {
  const got = await attempt(() => DB.saveBackupCopy(), ownText(t('Backup failed')));
  if (!got) return;
  showToast(got.value ? t('Saved: {file}', { file: got.value }) : t('Save cancelled'));
}

// The file is chosen and checked first, then asked about as a backup from
// the list is; only a yes restores it.
export async function restoreBackupFile() {
  const chosen = await attempt(() => DB.chooseBackupFile(), ownText(t('Restore failed')));
  if (!chosen || !chosen.value) return;
  if (!confirm(restoreFileQuestion(chosen.value, state.language))) {
    // No: the core keeps nothing to restore later.
    await attempt(() => DB.forgetChosenFile(), ownText(t('Restore failed')));
    return;
  }
  await commit(() => DB.restoreChosenFile(), {
    reload: true,
    failed: ownText(t('Restore failed')),
    toast: (file) => t('Restored: {file}', { file }),
  });
  await renderBackups();
}

export const actions = {
  openBackups,
  closeBackups,
  createBackup,
  restoreBackup: (el) => restoreBackup(el.dataset.name),
  deleteBackup: (el) => deleteBackup(el.dataset.name),
  saveBackupCopy,
  restoreBackupFile,
  openBackupFolder,
};

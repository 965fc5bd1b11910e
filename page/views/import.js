// Import from a CSV file: the open dialog, the preview of what the file
// would add and change (the column mapping, the first rows, the errors with
// their lines), and the import on confirmation. Import stays off while any
// row has errors.

import { esc } from '../rules/format.js';
import { $, attempt, closeDialog, openDialog } from '../ui/ui.js';
import { offerUndo } from './undo.js';
import {
  actionLabel,
  blockedText,
  countsLine,
  errorCount,
  fieldLabel,
  importedText,
  moreErrorsText,
  sampleFields,
} from '../rules/import-text.js';
import { showRestoredData } from './backups.js';

// The chosen file ({ file_name, encoding, text }) while its preview is open,
// and the fingerprint of the plan its preview showed: the import writes that
// plan or nothing.
let chosen = null;
let fingerprint = null;

const ownText = (fallback) => (text) => text || fallback;

function columnsMarkup(columns) {
  return columns
    .map((column) => {
      const label = fieldLabel(column.field);
      const target = label === null ? '<em>ignored</em>' : esc(label);
      const cls = label === null ? 'import-column import-column--ignored' : 'import-column';
      return `<li class="${cls}">${esc(column.header) || '<em>no name</em>'} → ${target}</li>`;
    })
    .join('');
}

function sampleMarkup(preview) {
  const fields = sampleFields(preview.columns);
  const head =
    '<tr><th>Line</th><th>Action</th>' +
    fields.map((field) => `<th>${esc(fieldLabel(field))}</th>`).join('') +
    '</tr>';
  const rows = preview.sample
    .map(
      (row) =>
        `<tr class="import-row import-row--${esc(row.action)}">` +
        `<td>${Number(row.line)}</td><td>${esc(actionLabel(row.action))}</td>` +
        fields.map((field) => `<td>${esc(row[field] ?? '')}</td>`).join('') +
        '</tr>',
    )
    .join('');
  // Wide files scroll sideways inside their box, not the dialog.
  return `<div class="import-sample-box"><table class="import-sample"><thead>${head}</thead><tbody>${rows}</tbody></table></div>`;
}

function errorsMarkup(preview) {
  if (errorCount(preview) === 0) return '';
  const items = preview.errors.map((e) => `<li data-line="${Number(e.line)}">${esc(e.message)}</li>`).join('');
  const more = moreErrorsText(preview);
  return (
    '<h3 class="import-heading">Errors</h3>' +
    `<ul id="importErrors" class="import-errors">${items}</ul>` +
    (more ? `<p class="import-more">${esc(more)}</p>` : '')
  );
}

function showPreview(preview) {
  fingerprint = preview.fingerprint || null;
  $('importTitle').textContent = `Import ${chosen.file_name}`;
  $('importCounts').textContent = countsLine(preview);
  $('importEncoding').textContent = `Read as ${chosen.encoding}`;
  $('importBody').innerHTML =
    '<h3 class="import-heading">Columns</h3>' +
    `<ul class="import-columns">${columnsMarkup(preview.columns)}</ul>` +
    errorsMarkup(preview) +
    `<h3 class="import-heading">First rows</h3>${sampleMarkup(preview)}`;
  const blocked = blockedText(preview);
  $('importBlocked').textContent = blocked;
  $('importConfirm').disabled = blocked !== '';
  openDialog('importModal');
}

export async function openImport() {
  const file = await attempt(() => DB.chooseImportFile(), ownText('Could not read the file'));
  if (!file || !file.value) return;
  chosen = file.value;
  const preview = await attempt(
    () => DB.previewImport(chosen.text, chosen.file_name),
    ownText('Could not read the file'),
  );
  if (!preview) {
    chosen = null;
    return;
  }
  showPreview(preview.value);
}

export function closeImport() {
  chosen = null;
  fingerprint = null;
  closeDialog('importModal');
}

export async function confirmImport() {
  if (!chosen || $('importConfirm').disabled) return;
  $('importConfirm').disabled = true;
  const { text, file_name: fileName } = chosen;
  const done = await attempt(
    () => DB.importCsv(text, fileName, undefined, fingerprint),
    ownText('Import failed'),
  );
  if (!done) {
    $('importConfirm').disabled = false;
    return;
  }
  closeImport();
  await offerUndo(importedText(done.value));
  await showRestoredData();
}

// Enter in the preview means Import when Import is possible, wherever the
// focus is but on Cancel (which Enter presses as usual).
export function importKeydown(event) {
  if (event.key !== 'Enter' || event.shiftKey || event.ctrlKey || event.altKey) return false;
  if (!$('importModal').classList.contains('open')) return false;
  if (event.target instanceof Element && event.target.closest('[data-cancel]')) return false;
  if (!chosen || $('importConfirm').disabled) return false;
  confirmImport();
  return true;
}

export const actions = { openImport, closeImport, confirmImport };

// Import from a CSV file: the open dialog, the preview of what the file
// would add and change (each column with the field it fills, for the user to
// change; the first rows; the warnings and the errors with their lines), and
// the import on confirmation. Import stays off while any row has errors.

import { esc, plain } from '../rules/format.js';
import { errorInLanguage } from '../rules/error-text.js';
import { t } from '../rules/i18n.js';
import { state } from '../state.js';
import { $, attempt, closeDialog, openDialog, shownError } from '../ui/ui.js';
import {
  actionLabel,
  blockedText,
  changeText,
  countsLine,
  errorCount,
  fieldLabel,
  importButtonText,
  importedText,
  keptText,
  moreErrorsText,
  moreWarningsText,
  namesakesText,
  olderQuantitiesText,
  sampleFields,
} from '../rules/import-text.js';
import {
  FIELD_CHOICES,
  chooseField,
  choiceOf,
  columnNote,
  columnsFromText,
  drawnColumns,
  hiddenColumnsText,
} from '../rules/import-columns.js';
import { commit } from './refresh.js';

// The chosen file ({ file_name, encoding, text }) while its preview is open,
// and the fingerprint of the plan its preview showed: the import writes that
// plan or nothing.
let chosen = null;
let fingerprint = null;
// The file's columns as first previewed ({ header, also }), the field each
// fills now (one key or null per column) and whether the user changed any:
// only a changed choice is sent, so an untouched file imports as recognised.
let fileColumns = [];
let choice = [];
let touched = false;
// The user's word on the offers over the preview: { namesakes, quantities }
// with only what was changed, so an untouched file keeps its remembered
// choice of quantities.
let offers = {};
// The columns of the preview on show (their decimal marks), and the number
// of the latest preview asked for: an answer to an older one is dropped.
let shownColumns = [];
let asked = 0;
let waiting = false;
// The field each column lost to another column ("was SKU"), by column.
let lost = new Map();
// A choice applies once settled: the list closed, or this long without
// another change (arrows and letters move through the options one by one).
export const SETTLE_MS = 700;
let settling = null;

const ownText = (fallback) => (text) => text || fallback;

function fieldOptions() {
  return (
    `<option value="">${esc(t('Not imported'))}</option>` +
    FIELD_CHOICES.map((field) => `<option value="${field}">${esc(fieldLabel(field))}</option>`).join('')
  );
}

// One row per column of the file: its name and the choice of field. Drawn
// once per file, so the focus stays on a choice while the preview changes.
function columnsMarkup() {
  const options = fieldOptions();
  const drawn = drawnColumns(choice);
  const more = hiddenColumnsText(fileColumns.length, drawn.length);
  // The dialog opens on the first column's choice, before the offers above.
  const rows = drawn.map((i, at) => {
    const { header } = fileColumns[i];
    return (
      `<li class="import-column" data-column="${i}">` +
      `<label class="import-column__header" for="importField${i}" title="${esc(header)}">` +
      `${esc(header) || `<em>${esc(t('no name'))}</em>`}</label>` +
      `<select id="importField${i}" class="import-column__field" data-change="chooseImportField" data-column="${i}"${at === 0 ? ' data-autofocus' : ''}>` +
      `${options}</select>` +
      '<span class="import-column__note"></span>' +
      '</li>'
    );
  });
  return rows.join('') + (more ? `<li class="import-column--more">${esc(more)}</li>` : '');
}

// The choices and their notes as they stand now.
function showChoice() {
  for (const row of $('importColumns').querySelectorAll('li[data-column]')) {
    const i = Number(row.dataset.column);
    const field = choice[i];
    const select = row.querySelector('select');
    select.value = field ?? '';
    row.classList.toggle('import-column--ignored', field === null);
    const column = { ...(shownColumns[i] || {}), also: fileColumns[i].also };
    const was = field === null && lost.has(i) ? t('was {field}', { field: fieldLabel(lost.get(i)) }) : '';
    row.querySelector('.import-column__note').textContent = [was, columnNote(column, field)].filter(Boolean).join(' · ');
  }
}

// A changed field's cell of an updated row: old → new, a quantity's marked.
// A quantity the file gives and the stored item keeps: "keeps 3 (file: 4)".
function cellMarkup(row, field) {
  if (field === 'quantity' && row.kept_quantity !== undefined) {
    return `<td class="import-kept">${esc(keptText(row.kept_quantity, row.quantity, state.language))}</td>`;
  }
  const change = (row.changes || []).find((c) => c.field === field);
  if (!change) {
    const value = row[field] ?? '';
    return `<td>${esc(typeof value === 'number' ? plain(value, state.language) : value)}</td>`;
  }
  const cls = field === 'quantity' ? 'import-change import-change--quantity' : 'import-change';
  return `<td class="${cls}">${esc(changeText(change, state.language))}</td>`;
}

function sampleMarkup(preview) {
  const fields = sampleFields(preview.columns, preview.sample);
  const head =
    `<tr><th>${esc(t('Line'))}</th><th>${esc(t('Action'))}</th>` +
    fields.map((field) => `<th>${esc(fieldLabel(field))}</th>`).join('') +
    '</tr>';
  const rows = preview.sample
    .map(
      (row) =>
        `<tr class="import-row import-row--${esc(row.action)}">` +
        `<td>${Number(row.line)}</td><td>${esc(actionLabel(row.action))}</td>` +
        fields.map((field) => cellMarkup(row, field)).join('') +
        '</tr>',
    )
    .join('');
  // Wide files scroll sideways inside their box, not the dialog.
  return `<div class="import-sample-box"><table class="import-sample"><thead>${head}</thead><tbody>${rows}</tbody></table></div>`;
}

function listMarkup(id, cls, entries, more) {
  const items = entries.map((e) => `<li data-line="${Number(e.line)}">${esc(errorInLanguage(e.message))}</li>`).join('');
  return `<ul id="${id}" class="${cls}">${items}</ul>` + (more ? `<p class="import-more">${esc(more)}</p>` : '');
}

function errorsMarkup(preview) {
  if (errorCount(preview) === 0) return '';
  return (
    `<h3 class="import-heading">${esc(t('Errors'))}</h3>` +
    listMarkup('importErrors', 'import-errors', preview.errors, moreErrorsText(preview))
  );
}

function warningsMarkup(preview) {
  const warnings = preview.warnings || [];
  if (warnings.length === 0) return '';
  return (
    `<h3 class="import-heading">${esc(t('Warnings'))} <span class="import-heading__aside">${esc(t('(they do not stop the import)'))}</span></h3>` +
    listMarkup('importWarnings', 'import-warnings', warnings, moreWarningsText(preview))
  );
}

function showPreview(preview) {
  fingerprint = preview.fingerprint || null;
  shownColumns = preview.columns;
  choice = choiceOf(preview.columns);
  showChoice();
  $('importColumnsFrom').textContent = columnsFromText(preview.columns_from);
  showOffers(preview);
  $('importCounts').textContent = countsLine(preview);
  // With no column giving the name, nothing is planned: only the columns show.
  $('importDetails').innerHTML = preview.refused
    ? ''
    : errorsMarkup(preview) +
    warningsMarkup(preview) +
    `<h3 class="import-heading">${esc(t('First rows'))}</h3>${sampleMarkup(preview)}`;
  const blocked = blockedText(preview);
  $('importBlocked').textContent = blocked;
  $('importConfirm').disabled = blocked !== '';
  $('importConfirm').textContent = importButtonText(preview);
}

// The offers over the preview: quantities for new items only, when the
// file's are older than the store's (or that was chosen); updating the
// stored item of a row's name rather than making a second.
function showOffers(preview) {
  const older = olderQuantitiesText(preview);
  $('importOlderText').textContent = older;
  $('importOlder').hidden = !older && !preview.new_quantities_only;
  $('importNewOnly').checked = Boolean(preview.new_quantities_only);
  const namesakes = namesakesText(preview);
  $('importNamesakesText').textContent = namesakes;
  $('importNamesakes').hidden = !namesakes;
  $('importUpdateNamesakes').checked = Boolean(preview.update_namesakes);
}

// A choice of fields the core could not preview: nothing to import until
// the choice changes.
function showRefused(message) {
  fingerprint = null;
  shownColumns = [];
  showChoice();
  $('importColumnsFrom').textContent = '';
  $('importOlder').hidden = true;
  $('importNamesakes').hidden = true;
  $('importCounts').textContent = t('Nothing to import');
  $('importDetails').innerHTML = '';
  $('importBlocked').textContent = message;
  $('importConfirm').disabled = true;
  $('importConfirm').textContent = importButtonText(null);
}

export async function openImport() {
  const file = await attempt(() => DB.chooseImportFile(), ownText(t('Could not read the file')));
  if (!file || !file.value) return;
  chosen = file.value;
  const preview = await attempt(
    () => DB.previewImport(chosen.text, chosen.file_name),
    ownText(t('Could not read the file')),
  );
  if (!preview) {
    chosen = null;
    return;
  }
  fileColumns = preview.value.columns.map((column) => ({ header: column.header, also: column.also ?? null }));
  choice = choiceOf(preview.value.columns);
  touched = false;
  offers = {};
  waiting = false;
  lost = new Map();
  clearTimeout(settling);
  $('importTitle').textContent = t('Import {file}', { file: chosen.file_name });
  // TRANSLATORS: {encoding} is the name of the file's character encoding, such as UTF-8.
  $('importEncoding').textContent = t('Read as {encoding}', { encoding: chosen.encoding });
  $('importColumns').innerHTML = columnsMarkup();
  $('importColumns').scrollTop = 0;
  showPreview(preview.value);
  openDialog('importModal');
}

// A column's list changed: Import waits, and the choice applies once it has
// settled, so moving through the options by key takes nothing from other
// columns on the way.
function listChanged(select) {
  if (!chosen) return;
  waiting = true;
  $('importConfirm').disabled = true;
  clearTimeout(settling);
  settling = setTimeout(() => chooseImportField(select), SETTLE_MS);
}

// A column's field chosen: the field leaves any other column that had it
// (which then says what it was), and the file is previewed again.
export async function chooseImportField(select) {
  if (!chosen) return;
  clearTimeout(settling);
  settling = null;
  const index = Number(select.dataset.column);
  const wanted = select.value || null;
  const before = choice;
  choice = chooseField(choice, index, select.value);
  lost.delete(index);
  before.forEach((field, i) => {
    if (i !== index && field !== null && field === wanted) lost.set(i, field);
  });
  touched = true;
  showChoice();
  await previewAgain();
}

// An offer over the preview taken or declined: the file is previewed again.
export async function chooseImportOffer() {
  if (!chosen) return;
  offers = {
    ...offers,
    ...(!$('importNamesakes').hidden ? { namesakes: $('importUpdateNamesakes').checked ? 'update' : 'create' } : {}),
    ...(!$('importOlder').hidden ? { quantities: $('importNewOnly').checked ? 'new' : 'all' } : {}),
  };
  await previewAgain();
}

// The file previewed with the choices as they stand; Import waits for it.
async function previewAgain() {
  const ask = ++asked;
  waiting = true;
  $('importConfirm').disabled = true;
  let answer;
  try {
    answer = { value: await DB.previewImport(chosen.text, chosen.file_name, touched ? choice : undefined, offers) };
  } catch (e) {
    answer = { error: e };
  }
  if (ask !== asked || !chosen) return;
  waiting = false;
  // The core's reason is shown in the interface's language when the catalog has it.
  if (answer.error) showRefused(shownError(answer.error) || t('These columns cannot be imported'));
  else showPreview(answer.value);
}

export function closeImport() {
  clearTimeout(settling);
  chosen = null;
  fingerprint = null;
  asked += 1;
  closeDialog('importModal');
}

export async function confirmImport() {
  if (!chosen || waiting || $('importConfirm').disabled) return;
  $('importConfirm').disabled = true;
  const { text, file_name: fileName } = chosen;
  const done = await commit(() => DB.importCsv(text, fileName, touched ? choice : undefined, fingerprint, offers), {
    reload: true,
    failed: ownText(t('Import failed')),
    written: closeImport,
    undo: importedText,
  });
  if (!done) $('importConfirm').disabled = false;
}

// Enter in the preview means Import when Import is possible, wherever the
// focus is but on Cancel (which Enter presses as usual) and on a column's
// list (where Enter settles the choice, never imports).
export function importKeydown(event) {
  if (event.key !== 'Enter' || event.shiftKey || event.ctrlKey || event.altKey) return false;
  if (!$('importModal').classList.contains('open')) return false;
  if (event.target instanceof Element && event.target.closest('[data-cancel]')) return false;
  if (event.target instanceof Element && event.target.tagName === 'SELECT') {
    if (settling !== null && event.target.dataset.column !== undefined) chooseImportField(event.target);
    return true;
  }
  if (!chosen || waiting || $('importConfirm').disabled) return false;
  confirmImport();
  return true;
}

export const actions = { openImport, closeImport, confirmImport, chooseImportField: listChanged, chooseImportOffer };

// The labels dialog: which items get how many labels, on which sheet, with
// what skipped, the sheet's calibration, QR or the automatic code, and the
// price on or off; then the save dialog for a PDF or the print dialog.
// Opened from the item editor, after receiving a delivery and from the list;
// each item with several codes (its barcodes and SKU) offers them to choose.

import { state } from '../state.js';
import { esc } from '../rules/format.js';
import {
  copiesFor,
  labelEntries,
  labelRequestLines,
  noSkuNote,
  readCopies,
  sheetName,
  sheetSummary,
  sheetsNeeded,
} from '../rules/labels.js';
import { $, attempt, closeDialog, fieldNumber, markFieldError, openDialog, refuseBadNumbers, showToast, typedOrZero } from '../ui/ui.js';
import { filtered } from './item-list.js';
import { t, tn } from '../rules/i18n.js';

// The dialog's entries: [{ item, copies, quantity }], and the sheets as
// list_label_sheets answered them.
let entries = [];
let sheets = [];
// The sheet last used, kept for the next time the dialog opens.
let lastSheet = 'a4-63.5x38.1';

async function openLabels(items, copiesOf, fromList = false) {
  const [got, codes] = await Promise.all([
    attempt(() => DB.listLabelSheets(), t('Could not read the label sheets')),
    attempt(() => DB.getBarcodes(items.map((it) => it.id)), t('Could not read the items’ codes')),
  ]);
  if (!got || !codes) return;
  sheets = got.value || [];
  entries = labelEntries(items, codes.value || [], copiesOf);
  $('labelsCopiesRow').hidden = !fromList;
  $('labelsCopiesMode').value = 'one';
  renderSheets();
  $('labelsSkip').value = '0';
  renderEntries();
  openDialog('labelsModal');
}

// From the item editor: the open item, copies defaulting to its quantity.
export function openItemLabels() {
  const item = state.items.find((it) => it.id === state.currentId);
  if (!item) return;
  openLabels([item], (it) => copiesFor(it.quantity));
}

// After a delivery: the received lines, copies the quantities received.
export function openReceivedLabels(lines) {
  const byId = new Map(state.items.map((it) => [it.id, it]));
  const received = new Map(lines.map((line) => [line.id, line.qty]));
  const items = lines.map((line) => byId.get(line.id)).filter(Boolean);
  openLabels(items, (it) => copiesFor(received.get(it.id)));
}

// From the list: the items the filter and search show, one each at first.
export function openListLabels() {
  const items = filtered();
  if (!items.length) {
    showToast(t('No items in the list'));
    return;
  }
  openLabels(items, () => 1, true);
}

function currentSheet() {
  return sheets.find((s) => s.id === $('labelsSheet').value) || sheets[0];
}

function renderSheets() {
  const select = $('labelsSheet');
  if (!sheets.some((s) => s.id === lastSheet)) lastSheet = sheets.length ? sheets[0].id : '';
  select.innerHTML = sheets
    .map((s) => `<option value="${esc(s.id)}">${esc(sheetName(s))}</option>`)
    .join('');
  select.value = lastSheet;
  showSheet();
}

function showSheet() {
  const sheet = currentSheet();
  if (!sheet) return;
  lastSheet = sheet.id;
  $('labelsSheetInfo').textContent = sheetSummary(sheet, state.language);
  $('labelsOffsetX').value = fieldNumber(sheet.offset_x);
  $('labelsOffsetY').value = fieldNumber(sheet.offset_y);
  $('labelsDeleteSheet').hidden = !sheet.custom;
  $('labelsSkip').max = String(sheet.columns * sheet.rows - 1);
  renderSummary();
}

function renderEntries() {
  $('labelsList').innerHTML = entries
    .map(
      (e, i) =>
        `<div class="labels-row"><span class="labels-row__name">${esc(e.item.name)}</span>` +
        codeMarkup(e, i) +
        `<input type="text" inputmode="numeric" value="${e.copies}" data-index="${i}" ` +
        `data-input="setLabelCopies" aria-label="${t('Labels for {name}', { name: esc(e.item.name) })}"></div>`,
    )
    .join('');
  renderSummary();
}

// The code a row's labels print: chosen from the item's codes when it has
// several, else the one it has.
function codeMarkup(e, i) {
  if (!e.codes || e.codes.length < 2) {
    return `<span class="labels-row__sku">${esc(e.code || e.item.sku || '—')}</span>`;
  }
  const options = e.codes
    .map((c) => `<option value="${esc(c)}"${c === e.code ? ' selected' : ''}>${esc(c)}</option>`)
    .join('');
  return (
    `<select class="labels-row__code" data-index="${i}" data-change="setLabelCode" ` +
    `aria-label="${t('Code printed on the labels of {name}', { name: esc(e.item.name) })}">${options}</select>`
  );
}

function setLabelCode(el) {
  entries[Number(el.dataset.index)].code = el.value;
}

function renderSummary() {
  const { lines, withoutSku } = labelRequestLines(entries);
  $('labelsNote').textContent = noSkuNote(withoutSku);
  $('labelsNote').hidden = !withoutSku.length;
  const total = lines.reduce((sum, line) => sum + line.copies, 0);
  const sheet = currentSheet();
  const skip = readCopies($('labelsSkip').value, state.language) || 0;
  const pages = sheet ? sheetsNeeded(sheet, skip, total) : 0;
  // TRANSLATORS: {labels} is "{n} labels", {sheets} is "{n} sheets"
  $('labelsTotal').textContent = t('{labels} on {sheets}', {
    labels: tn('{n} label', '{n} labels', total),
    sheets: tn('{n} sheet', '{n} sheets', pages),
  });
}

function setLabelCopies(el) {
  const entry = entries[Number(el.dataset.index)];
  entry.copies = readCopies(el.value, state.language) ?? 0;
  renderSummary();
}

function setCopiesMode(el) {
  for (const e of entries) e.copies = el.value === 'quantity' ? copiesFor(e.quantity) : 1;
  renderEntries();
}

// The request for save_labels and print_labels, or null after showing why not.
function request() {
  const sheet = currentSheet();
  const skip = readCopies($('labelsSkip').value, state.language);
  if (skip === null || skip >= sheet.columns * sheet.rows) {
    markFieldError($('labelsSkip'));
    const most = sheet.columns * sheet.rows - 1;
    showToast(tn('Skip 0 to {n} label on this sheet', 'Skip 0 to {n} labels on this sheet', most));
    return null;
  }
  const { lines } = labelRequestLines(entries);
  if (!lines.length) {
    showToast(t('No labels to print'));
    return null;
  }
  return {
    labels: lines,
    sheet: sheet.id,
    skip,
    barcode: $('labelsBarcode').value,
    price: $('labelsPrice').checked,
  };
}

async function saveLabels() {
  const args = request();
  if (!args) return;
  const got = await attempt(() => DB.saveLabels(args), (text) => text || t('Could not save the labels'));
  if (!got || got.value === null) return;
  closeDialog('labelsModal');
  showToast(t('Labels saved'));
}

async function printLabels() {
  const args = request();
  if (!args) return;
  const got = await attempt(() => DB.printLabels(args), (text) => text || t('Could not print the labels'));
  if (!got || got.value !== 'printed') return;
  closeDialog('labelsModal');
  showToast(t('Labels sent to the printer'));
}

async function keepOffset() {
  const sheet = currentSheet();
  if (refuseBadNumbers([[$('labelsOffsetX'), t('Offset x')], [$('labelsOffsetY'), t('Offset y')]])) return;
  const x = typedOrZero($('labelsOffsetX').value);
  const y = typedOrZero($('labelsOffsetY').value);
  const got = await attempt(
    () => DB.calibrateLabelSheet(sheet.id, x, y),
    (text) => text || t('Could not keep the offset'),
  );
  if (!got) return;
  sheet.offset_x = x;
  sheet.offset_y = y;
  showToast(t('Offset kept for this sheet'));
}

const SHEET_FIELDS = [
  ['page_width', 'labelsNewPageW'],
  ['page_height', 'labelsNewPageH'],
  ['label_width', 'labelsNewW'],
  ['label_height', 'labelsNewH'],
  ['columns', 'labelsNewCols'],
  ['rows', 'labelsNewRows'],
  ['left', 'labelsNewLeft'],
  ['top', 'labelsNewTop'],
  ['pitch_x', 'labelsNewPitchX'],
  ['pitch_y', 'labelsNewPitchY'],
];

async function addSheet() {
  const sheet = { name: $('labelsNewName').value.trim() };
  if (refuseBadNumbers(SHEET_FIELDS.map(([, id]) => [$(id), $(id).parentElement.textContent.trim()]))) return;
  for (const [key, id] of SHEET_FIELDS) sheet[key] = typedOrZero($(id).value);
  const got = await attempt(() => DB.saveLabelSheet(sheet), (text) => text || t('Could not add the sheet'));
  if (!got) return;
  sheets = got.value;
  lastSheet = sheets[sheets.length - 1].id;
  renderSheets();
  $('labelsNewSheet').open = false;
  showToast(t('Sheet added'));
}

async function deleteSheet() {
  const sheet = currentSheet();
  if (!sheet.custom || !confirm(t('Remove the sheet {name}?', { name: sheet.name }))) return;
  const removed = await attempt(() => DB.deleteLabelSheet(sheet.id), t('Could not remove the sheet'));
  if (!removed) return;
  sheets = sheets.filter((s) => s.id !== sheet.id);
  renderSheets();
}

export const actions = {
  openItemLabels,
  openListLabels,
  closeLabels: () => closeDialog('labelsModal'),
  chooseLabelSheet: showSheet,
  setLabelCopies,
  setLabelCode,
  setLabelCopiesMode: setCopiesMode,
  labelsSummary: renderSummary,
  saveLabels,
  printLabels,
  keepLabelOffset: keepOffset,
  addLabelSheet: addSheet,
  deleteLabelSheet: deleteSheet,
};

// The item editor's markup and what it holds: drawing the form, reading its
// fields, telling typed-but-unsaved edits from what was drawn, and the
// in-place refresh of figures after a stock movement.

import { cur, state } from '../state.js';
import { STATUS_WORD, esc, money, plain, status } from '../rules/format.js';
import { ITEM_FIELDS, editorLabel } from '../rules/item-fields.js';
import { adjustReasons, isSaleReason } from '../rules/adjust-reasons.js';
import { t } from '../rules/i18n.js';
import { $, fieldNumber, statCard, typedNumber, typedOrZero } from '../ui/ui.js';

// The editor's layout: the one-line texts, then the numbers, then the notes.
const TEXT_FIELDS = ITEM_FIELDS.filter((f) => f.kind === 'text' && f.key !== 'notes');
const NUMBER_FIELDS = ITEM_FIELDS.filter((f) => f.kind === 'number');
const NOTES = ITEM_FIELDS.find((f) => f.key === 'notes');

// How the item is bought: kept beside the item's own fields.
export const PURCHASING_FIELDS = ['fOrderPack', 'fMinOrder'];

export const DETAIL_FIELDS = [...[...TEXT_FIELDS, ...NUMBER_FIELDS, NOTES].map((f) => f.id), ...PURCHASING_FIELDS];
export const ADJUST_FIELDS = ['fAdjQty', 'fAdjReason'];

// The words a toast names a number field by, in the interface's language.
const OTHER_NUMBER_LABELS = {
  fAdjQty: () => t('Adjustment quantity'),
  fOrderPack: () => t('Order pack'),
  fMinOrder: () => t('Minimum order'),
};
export function numberLabel(id) {
  const field = NUMBER_FIELDS.find((f) => f.id === id);
  return field ? editorLabel(field) : OTHER_NUMBER_LABELS[id]();
}

function textField(label, id, value) {
  return (
    `<div><label for="${id}">${label}</label>` +
    `<input id="${id}" type="text" value="${esc(value)}"></div>`
  );
}

function numberField(label, id, value) {
  return (
    `<div><label for="${id}">${label}</label>` +
    `<input id="${id}" type="text" inputmode="decimal" value="${fieldNumber(value)}"></div>`
  );
}

// One code printed on the goods and how many pieces a scan of it means.
function barcodeRow(code = '', pack = 1) {
  return (
    '<div class="barcode-row">' +
    `<input class="barcode-row__code" type="text" value="${esc(code)}" aria-label="${esc(t('Barcode'))}" placeholder="${esc(t("EAN, UPC or the supplier's code"))}">` +
    `<label class="barcode-row__times">${esc(t('pieces per scan'))}</label>` +
    `<input class="barcode-row__pack" type="text" inputmode="numeric" value="${fieldNumber(pack)}" aria-label="${esc(t('Pieces per scan'))}">` +
    `<button type="button" class="btn btn-secondary btn-sm" data-action="removeBarcode">${esc(t('Remove'))}</button>` +
    '</div>'
  );
}

// The pieces in one unit the supplier sells, and the fewest an order asks
// for; drawn only from a record that holds them (the full one).
function purchasingMarkup(it) {
  if (!('order_pack' in it)) return '';
  return (
    '<div class="grid3 form-gap-above">' +
    `<div><label for="fOrderPack" title="${esc(t('How many pieces one unit bought from the supplier holds'))}">${esc(t('Order pack'))}</label>` +
    `<input id="fOrderPack" type="text" inputmode="numeric" value="${fieldNumber(it.order_pack)}"></div>` +
    `<div><label for="fMinOrder" title="${esc(t('The fewest pieces an order asks for'))}">${esc(t('Minimum order'))}</label>` +
    `<input id="fMinOrder" type="text" inputmode="decimal" value="${fieldNumber(it.min_order)}"></div>` +
    '</div>'
  );
}

function barcodesMarkup(codes) {
  return (
    `<div class="form-gap-above"><label>${esc(t('Barcodes'))}</label>` +
    `<div id="fBarcodes" class="barcodes">${(codes || []).map((c) => barcodeRow(c.code, c.pack)).join('')}</div>` +
    `<button type="button" class="btn btn-secondary btn-sm" data-action="addBarcode">${esc(t('+ Add barcode'))}</button></div>`
  );
}

// Adds an empty barcode row and puts the caret in it.
export function addBarcodeRow() {
  const box = $('fBarcodes');
  if (!box) return;
  box.insertAdjacentHTML('beforeend', barcodeRow());
  box.lastElementChild.querySelector('.barcode-row__code').focus();
}

// What the barcode rows hold as typed, to tell an edit from what was drawn.
function barcodeTexts() {
  const box = $('fBarcodes');
  if (!box) return '';
  return [...box.querySelectorAll('.barcode-row')]
    .map((row) => `${row.querySelector('.barcode-row__code').value}\u0000${row.querySelector('.barcode-row__pack').value}`)
    .join('\u0001');
}

// The rows with a code, as save_item takes them; an empty pack means 1.
function readBarcodes() {
  const box = $('fBarcodes');
  if (!box) return undefined;
  return [...box.querySelectorAll('.barcode-row')]
    .map((row) => [row.querySelector('.barcode-row__code').value.trim(), row.querySelector('.barcode-row__pack').value.trim()])
    .filter(([code]) => code !== '')
    .map(([code, pack]) => ({ code, pack: pack === '' ? 1 : typedNumber(pack) }));
}

function statRowMarkup(it) {
  const q = Number(it.quantity) || 0;
  const st = status(it);
  return (
    '<div class="stat-row">' +
    statCard(plain(q, state.language), esc(t('On hand'))) +
    statCard(money(q * (Number(it.unit_cost) || 0), cur(), state.language), esc(t('Stock value (cost)'))) +
    statCard(money(q * (Number(it.unit_price) || 0), cur(), state.language), esc(t('Retail value'))) +
    statCard(esc(STATUS_WORD[st]), esc(t('Status')), st === 'out' ? 'alert' : '') +
    '</div>'
  );
}

function formMarkup(it, existing) {
  let html = existing ? statRowMarkup(it) : '';

  html +=
    `<div class="form-card"><h2>${esc(t('Item Details'))}</h2>` +
    '<div class="grid2 form-gap-below">' +
    TEXT_FIELDS.map((f) => textField(esc(editorLabel(f)), f.id, it[f.key])).join('') +
    '</div><div class="grid3">' +
    NUMBER_FIELDS.map((f) => numberField(esc(editorLabel(f)), f.id, it[f.key])).join('') +
    `</div><div class="form-gap-above"><label for="${NOTES.id}">${esc(editorLabel(NOTES))}</label>` +
    `<textarea id="${NOTES.id}" title="${esc(t('Notes (Ctrl+Enter saves)'))}">${esc(it.notes)}</textarea></div>` +
    purchasingMarkup(it) +
    barcodesMarkup(it.barcodes) +
    '</div>';

  if (existing) {
    html +=
      `<div class="form-card"><h2>${esc(t('Quick stock adjustment'))}</h2><div class="adjust">` +
      '<button class="btn btn-secondary adjust__in" data-action="quickAdjust" data-sign="1" ' +
      `title="${esc(t('Book stock in (Shift+Tab from − Out)'))}">${esc(t('+ In'))}</button>` +
      '<button class="btn btn-secondary adjust__out" data-action="quickAdjust" data-sign="-1" ' +
      `title="${esc(t('Book stock out (Enter in the quantity or reason)'))}">${esc(t('− Out'))}</button>` +
      // TRANSLATORS: a short placeholder for the quantity to book.
      `<input id="fAdjQty" type="text" inputmode="decimal" placeholder="${esc(t('Qty'))}" value="1" aria-label="${esc(t('Adjustment quantity'))}">` +
      // "Sold at" stands before the reason, so Tab from the reason still
      // reaches Save Item; Shift+Tab from the reason reaches it.
      `<label id="adjPriceBox" class="adjust__price" hidden>${esc(t('Sold at'))} ` +
      `<input id="fAdjPrice" type="text" inputmode="decimal" value="${esc(priceText(it.unit_price))}" ` +
      `aria-label="${esc(t('Sold at, per unit'))}" title="${esc(t('What one unit was sold at (kept with the sale)'))}"></label>` +
      '<input id="fAdjReason" class="reason" type="text" list="adjReasons" data-input="adjustReasonTyped" ' +
      `placeholder="${esc(t('Reason (pick one or type: Sale, Damaged, …)'))}" aria-label="${esc(t('Reason'))}">` +
      `<datalist id="adjReasons">${adjustReasons().map((r) => `<option value="${esc(r)}">`).join('')}</datalist>` +
      '</div></div>';
  }

  html +=
    '<div class="form-actions"><button class="btn btn-primary" data-action="saveItem" ' +
    `title="${esc(t('Save Item (Ctrl+S)'))}">${esc(t('Save Item'))}</button>` +
    (existing
      ? `<button class="btn btn-secondary" data-action="openItemLabels">${esc(t('Labels…'))}</button>` +
        `<button class="btn btn-danger btn-sm form-actions__end" data-action="deleteItem">${esc(t('Delete'))}</button>`
      : '') +
    '</div>';
  // The movements come after the item's own buttons, so that Tab from the
  // adjustment's reason reaches Save Item before any "Reverse…".
  if (existing) {
    html +=
      `<div class="form-card form-gap-above"><h2>${esc(t('Recent movements'))}</h2>` +
      '<div id="stockChart" class="stock-chart"></div>' +
      `<div id="logBox" class="log-box">${esc(t('Loading…'))}</div></div>`;
  }
  return html;
}

export function renderForm(it) {
  const html = formMarkup(it, state.currentId !== null);
  // A redraw keeps the focus in the field that had it.
  const focusedId = document.activeElement && document.activeElement.id;
  $('mainArea').innerHTML = html;
  state.editor = { item: it, drawn: fieldTexts() };
  if (focusedId && $(focusedId) && $('mainArea').contains($(focusedId))) $(focusedId).focus();
}

function fieldTexts() {
  const texts = {};
  for (const id of [...DETAIL_FIELDS, ...ADJUST_FIELDS]) if ($(id)) texts[id] = $(id).value;
  texts.barcodes = barcodeTexts();
  return texts;
}

// True while the editor is up and one of ids holds something else than what
// was drawn (a number field with text that is no number counts too).
const editorShown = () => Boolean(state.editor && $('fName') && $('mainArea').contains($('fName')));

function changed(ids) {
  if (!editorShown()) return false;
  return ids.some((id) => {
    const el = $(id);
    return el && (el.value !== state.editor.drawn[id] || (el.validity && el.validity.badInput));
  });
}

export const hasUnsavedDetails = () =>
  changed(DETAIL_FIELDS) || (editorShown() && barcodeTexts() !== state.editor.drawn.barcodes);

// A quantity or reason typed for a quick adjustment and not booked.
export const hasTypedAdjustment = () => changed(ADJUST_FIELDS);

// The name the discard question uses: the stored one, or what was typed for
// a new item.
export function editorItemName() {
  const stored = state.editor && state.editor.item.name;
  if (state.currentId !== null && stored) return stored;
  return $('fName').value.trim() || t('the new item');
}

// The ItemInput that Save sends, its SKU trimmed as SKUs are stored.
export function readItem() {
  const item = { id: state.currentId ?? 0 };
  for (const f of ITEM_FIELDS) {
    const value = $(f.id).value;
    item[f.key] = f.kind === 'number' ? typedOrZero(value) : value;
  }
  item.sku = item.sku.trim();
  const barcodes = readBarcodes();
  if (barcodes) item.barcodes = barcodes;
  if ($('fOrderPack')) {
    const pack = $('fOrderPack').value.trim();
    item.order_pack = pack === '' ? 1 : typedNumber(pack);
    item.min_order = typedOrZero($('fMinOrder').value);
  }
  return item;
}

// The open item as the store now has it, drawn in place: the figures and
// the quantity on hand (a typed quantity would undo the movement when
// saved), and every other field that holds what was drawn; a field typed
// in keeps its text, and the adjustment fields are left alone. The focus
// stays where it is.
export function refreshForm(it) {
  const fresh = document.createElement('template');
  fresh.innerHTML = formMarkup(it, true);
  const row = $('mainArea').querySelector('.stat-row');
  if (row) row.replaceWith(fresh.content.querySelector('.stat-row'));
  for (const id of DETAIL_FIELDS) {
    const el = $(id);
    const drawn = fresh.content.getElementById(id);
    if (!el || !drawn) continue;
    const typed = el.value !== state.editor.drawn[id] || (el.validity && el.validity.badInput);
    if (id === 'fQty' || !typed) el.value = drawn.defaultValue;
    state.editor.drawn[id] = drawn.defaultValue;
  }
  state.editor.item = it;
}

// The figures again from the item as drawn: after the currency changed.
export function redrawFigures() {
  const row = $('mainArea').querySelector('.stat-row');
  if (row && state.editor) row.outerHTML = statRowMarkup(state.editor.item);
}

// A booked adjustment is done with: its fields go back to how they were drawn.
export function clearAdjustment() {
  for (const [id, text] of [['fAdjQty', '1'], ['fAdjReason', '']]) {
    if (!$(id)) continue;
    $(id).value = text;
    state.editor.drawn[id] = text;
  }
  showSalePrice();
}

// "Sold at" shows while the adjustment's reason is a sale, filled with the
// item's sale price until something else is typed there.
export function showSalePrice() {
  const box = $('adjPriceBox');
  if (!box) return;
  const sale = isSaleReason($('fAdjReason').value);
  if (sale && box.hidden && state.editor) $('fAdjPrice').value = priceText(state.editor.item.unit_price);
  box.hidden = !sale;
}

// The sale price as the field shows it, the region's way ("4,5" in German).
function priceText(price) {
  const n = Number(price);
  return fieldNumber(Number.isFinite(n) ? n : 0);
}

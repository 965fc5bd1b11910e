// The item editor's markup and what it holds: drawing the form, reading its
// fields, telling typed-but-unsaved edits from what was drawn, and the
// in-place refresh of figures after a stock movement.

import { cur, state } from '../state.js';
import { STATUS_WORD, esc, money, numberOrZero, plain, status } from '../rules/format.js';
import { $, statCard } from '../ui/ui.js';

export const DETAIL_FIELDS = ['fName', 'fSku', 'fCat', 'fSup', 'fQty', 'fCost', 'fPrice', 'fLow', 'fNotes'];
export const ADJUST_FIELDS = ['fAdjQty', 'fAdjReason'];

// The number fields with the words a toast names them by.
export const NUMBER_LABELS = {
  fQty: 'Quantity on hand',
  fCost: 'Unit cost',
  fPrice: 'Sell price',
  fLow: 'Low-stock alert at',
  fAdjQty: 'Adjustment quantity',
};

function textField(label, id, value) {
  return (
    `<div><label for="${id}">${label}</label>` +
    `<input id="${id}" type="text" value="${esc(value)}"></div>`
  );
}

function numberField(label, id, step, value) {
  return (
    `<div><label for="${id}">${label}</label>` +
    `<input id="${id}" type="number" step="${step}" value="${plain(value)}"></div>`
  );
}

function statRowMarkup(it) {
  const q = Number(it.quantity) || 0;
  const st = status(it);
  return (
    '<div class="stat-row">' +
    statCard(plain(q), 'On hand') +
    statCard(money(q * (Number(it.unit_cost) || 0), cur()), 'Stock value (cost)') +
    statCard(money(q * (Number(it.unit_price) || 0), cur()), 'Retail value') +
    statCard(STATUS_WORD[st], 'Status', st === 'out' ? 'alert' : '') +
    '</div>'
  );
}

export function renderForm(it) {
  state.onReport = false;
  const existing = state.currentId !== null;
  let html = existing ? statRowMarkup(it) : '';

  html +=
    '<div class="form-card"><h2>Item Details</h2>' +
    '<div class="grid2 form-gap-below">' +
    textField('Name', 'fName', it.name) +
    textField('SKU', 'fSku', it.sku) +
    textField('Category', 'fCat', it.category) +
    textField('Supplier', 'fSup', it.supplier) +
    '</div><div class="grid3">' +
    numberField('Quantity on hand', 'fQty', 'any', it.quantity) +
    numberField('Unit cost', 'fCost', '0.01', it.unit_cost) +
    numberField('Sell price', 'fPrice', '0.01', it.unit_price) +
    numberField('Low-stock alert at', 'fLow', 'any', it.low_stock) +
    '</div><div class="form-gap-above"><label for="fNotes">Notes</label>' +
    `<textarea id="fNotes" title="Notes (Ctrl+Enter saves)">${esc(it.notes)}</textarea></div></div>`;

  if (existing) {
    html +=
      '<div class="form-card"><h2>Quick stock adjustment</h2><div class="adjust">' +
      '<button class="btn btn-secondary" data-action="quickAdjust" data-sign="1">+ In</button>' +
      '<button class="btn btn-secondary" data-action="quickAdjust" data-sign="-1">− Out</button>' +
      '<input id="fAdjQty" type="number" step="any" min="0" placeholder="Qty" value="1" aria-label="Adjustment quantity">' +
      '<input id="fAdjReason" class="reason" type="text" placeholder="Reason (e.g. received shipment, sold 3)" aria-label="Reason">' +
      '</div></div>' +
      '<div class="form-card"><h2>Recent movements</h2>' +
      '<div id="logBox" class="log-box">Loading…</div></div>';
  }

  html +=
    '<div class="form-actions"><button class="btn btn-primary" data-action="saveItem" title="Save Item (Ctrl+S)">Save Item</button>' +
    (existing
      ? '<button class="btn btn-secondary" data-action="openItemLabels">Labels…</button>' +
        '<button class="btn btn-danger btn-sm form-actions__end" data-action="deleteItem">Delete</button>'
      : '') +
    '</div>';

  // A redraw keeps the focus in the field that had it.
  const focusedId = document.activeElement && document.activeElement.id;
  $('mainArea').innerHTML = html;
  state.editor = { item: it, drawn: fieldTexts() };
  if (focusedId && $(focusedId) && $('mainArea').contains($(focusedId))) $(focusedId).focus();
}

function fieldTexts() {
  const texts = {};
  for (const id of [...DETAIL_FIELDS, ...ADJUST_FIELDS]) if ($(id)) texts[id] = $(id).value;
  return texts;
}

// True while the editor is up and one of ids holds something else than what
// was drawn (a number field with text that is no number counts too).
function changed(ids) {
  if (!state.editor || !$('fName') || !$('mainArea').contains($('fName'))) return false;
  return ids.some((id) => {
    const el = $(id);
    return el && (el.value !== state.editor.drawn[id] || (el.validity && el.validity.badInput));
  });
}

export const hasUnsavedDetails = () => changed(DETAIL_FIELDS);

// A quantity or reason typed for a quick adjustment and not booked.
export const hasTypedAdjustment = () => changed(ADJUST_FIELDS);

// The name the discard question uses: the stored one, or what was typed for
// a new item.
export function editorItemName() {
  const stored = state.editor && state.editor.item.name;
  if (state.currentId !== null && stored) return stored;
  return $('fName').value.trim() || 'the new item';
}

// The ItemInput that Save sends.
export function readItem() {
  return {
    id: state.currentId ?? 0,
    name: $('fName').value,
    sku: $('fSku').value,
    category: $('fCat').value,
    supplier: $('fSup').value,
    quantity: numberOrZero($('fQty').value),
    unit_cost: numberOrZero($('fCost').value),
    unit_price: numberOrZero($('fPrice').value),
    low_stock: numberOrZero($('fLow').value),
    notes: $('fNotes').value,
  };
}

// After a stock movement only the figures, the quantity and the adjustment
// fields are drawn again; every other field keeps what was typed in it.
export function refreshFigures(it) {
  const row = $('mainArea').querySelector('.stat-row');
  if (row) row.outerHTML = statRowMarkup(it);
  const updates = { fQty: plain(it.quantity), fAdjQty: '1', fAdjReason: '' };
  for (const [id, text] of Object.entries(updates)) {
    $(id).value = text;
    state.editor.drawn[id] = text;
  }
  state.editor.item = it;
}

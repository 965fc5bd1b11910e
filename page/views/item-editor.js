// The item editor's actions: opening an item or a new one, saving, deleting,
// the quick stock adjustment and the recent movements with "Reverse…" on
// each. The form itself is item-form.js.

import { cur, state } from '../state.js';
import { esc, money, plain, reasonText } from '../rules/format.js';
import { localTime, reversalMarkup, reverseQuestion } from '../rules/journal-period.js';
import { skuKey } from '../rules/item-fields.js';
import { adjustPrice } from '../rules/adjust-reasons.js';
import { t } from '../rules/i18n.js';
import { $, attempt, closeSidebarMobile, emptyStateMarkup, refuseBadNumbers, settled, showToast, typedNumber, typedOrZero } from '../ui/ui.js';
import { filtered, loadList, patchList, renderList } from './item-list.js';
import { commit } from './refresh.js';
import { drawStockChart } from '../ui/stock-chart.js';
import { mayLeaveView, showView } from '../ui/current-view.js';
import {
  ADJUST_FIELDS,
  numberLabel,
  PURCHASING_FIELDS,
  addBarcodeRow,
  clearAdjustment,
  editorItemName,
  hasTypedAdjustment,
  hasUnsavedDetails,
  readItem,
  redrawFigures,
  refreshForm,
  renderForm,
  showSalePrice,
} from './item-form.js';

export { renderForm };

// Before the editor is replaced by something else: with unsaved typing,
// asks whether to throw it away. True when the editor may go.
function mayLeaveEditor() {
  if (!hasUnsavedDetails() && !hasTypedAdjustment()) return true;
  return confirm(t('Discard your unsaved changes to {name}?', { name: editorItemName() }));
}

// The reads of the open item that go right behind a write touching it.
function readsBehindWrite(ids) {
  const id = state.currentId;
  if (id === null || !ids.includes(id)) return null;
  const item = settled(DB.getItem(id));
  const log = editorReads(id);
  return { id, item, log, ready: Promise.all([item, log.log, log.chart]) };
}

const editorView = { redraw: redrawEditor, reads: readsBehindWrite, mayLeave: mayLeaveEditor };

function showForm(it) {
  showView('editor', editorView);
  renderForm(it);
}

export async function loadItem(id) {
  const got = await attempt(() => DB.getItem(id), t('Could not open item'));
  if (!got) return;
  state.currentId = id;
  renderList(filtered());
  showForm(got.value || {});
  loadLog(id);
  closeSidebarMobile();
}

// An item opened by keyboard (from the search field, a list or a scan) is
// ready for the everyday next step, a movement of its stock: the focus in
// the adjustment's quantity, selected.
export async function openForWork(id) {
  if (!mayLeaveView()) return;
  await loadItem(id);
  const qty = $('fAdjQty');
  if (state.currentId === id && state.view === 'editor' && qty) {
    qty.focus();
    qty.select();
  }
}

export function newItem() {
  state.currentId = null;
  showForm({ quantity: 0, low_stock: 0, unit_cost: 0, unit_price: 0, order_pack: 1, min_order: 0 });
  closeSidebarMobile();
  $('fName').focus();
}

const badNumbers = (ids) => refuseBadNumbers(ids.map((id) => [$(id), numberLabel(id)]));

// Another item whose SKU is the same text, trimmed and without regard to case.
function otherItemWithSku(sku) {
  const key = skuKey(sku);
  if (!key) return null;
  return state.items.find((it) => it.id !== state.currentId && skuKey(it.sku) === key);
}

export async function saveItem() {
  const item = readItem();
  if (!item.name.trim()) {
    showToast(t('Enter an item name'));
    return;
  }
  if (badNumbers(['fQty', 'fCost', 'fPrice', 'fLow', ...PURCHASING_FIELDS.filter((id) => $(id))])) return;
  if (refuseBadNumbers([...$('mainArea').querySelectorAll('.barcode-row__pack')].map((el) => [el, t('Pieces per scan')]))) return;
  if (
    hasTypedAdjustment() &&
    !confirm(t('The stock adjustment you typed is not booked. Save the item without it?'))
  ) {
    $('fAdjQty').focus();
    return;
  }
  const twin = otherItemWithSku(item.sku);
  if (twin && !confirm(t('SKU {sku} is already used by {name}. Save anyway?', { sku: item.sku.trim(), name: twin.name }))) {
    $('fSku').focus();
    return;
  }
  let refused = '';
  const saved = await commit(() => DB.saveItem(item), {
    // A new item's id comes with the answer; its reads go after it.
    ids: item.id ? [item.id] : (id) => [id],
    failed: (text) => (refused = text || t('Save failed')),
    written: (id) => {
      state.currentId = id;
    },
    saved: true,
    toast: t('Item saved'),
  });
  // An item deleted meanwhile leaves the list; the typing stays in the
  // editor, to be saved as a new item or copied.
  if (!saved && refused === 'No such item' && item.id) {
    if (await patchList([item.id])) renderList(filtered());
    else await loadList();
  }
}

export async function deleteItem(id) {
  if (!confirm(t('Delete this item?'))) return;
  await commit(() => DB.deleteItem(id), {
    ids: [id],
    failed: t('Delete failed'),
    written: () => {
      state.currentId = null;
      showView('none');
      $('mainArea').innerHTML = emptyStateMarkup(t('Item deleted'));
    },
    toast: t('Deleted'),
  });
}

const MINUS = '\u2212';

// A repeated Enter right after a booking must not book again: for this long
// after one, Enter on "+ In" or "− Out" books only once something was typed
// into the adjustment's quantity or reason.
export const REPEAT_GUARD_MS = 2000;
let lastBooking = null; // { id, at, typed } after a quick adjustment

export async function quickAdjust(sign) {
  if (badNumbers(['fAdjQty'])) return;
  const q = Math.abs(typedOrZero($('fAdjQty').value));
  if (!q) {
    showToast(t('Enter a quantity'));
    return;
  }
  const id = state.currentId;
  const after = (Number(state.editor.item.quantity) || 0) + sign * q;
  if (sign < 0 && after < 0) {
    const shown = MINUS + plain(-after, state.language);
    if (!confirm(t('This takes {name} to {quantity} on hand. Book it anyway?', { name: state.editor.item.name, quantity: shown }))) {
      return;
    }
  }
  const reason = $('fAdjReason').value;
  const { price, refused } = adjustPrice(sign, reason, $('fAdjPrice') ? $('fAdjPrice').value : '', typedNumber);
  if (refused) {
    showToast(t('Sold at must be a number of 0 or more'));
    return;
  }
  let open = false;
  const got = await commit(() => DB.adjustStock(id, sign * q, reason, price), {
    ids: [id],
    failed: t('Update failed'),
    written: () => {
      lastBooking = { id, at: Date.now(), typed: false };
      open = state.currentId === id;
      if (open) clearAdjustment();
    },
    undo: t('Stock updated'),
  });
  if (!got) return;
  // The next booking starts in the quantity, selected; unless the user has
  // gone elsewhere meanwhile.
  const qty = $('fAdjQty');
  const at = document.activeElement;
  const stayed = !at || at === document.body || (at.closest && at.closest('.adjust'));
  if (open && state.currentId === id && qty && stayed) {
    qty.focus();
    qty.select();
  }
}

// True when an Enter on the adjustment's buttons would repeat the booking
// just made: within REPEAT_GUARD_MS of it, for the same item, nothing typed.
function repeatedBooking() {
  if (!lastBooking || lastBooking.typed || lastBooking.id !== state.currentId) return false;
  return Date.now() - lastBooking.at < REPEAT_GUARD_MS;
}

const LOG_ROWS = 15;

// The movements the editor shows last, which "Reverse…" asks about.
let shownLog = [];

// The box is taken before the request goes out: if the editor is redrawn
// meanwhile, a late answer lands in the detached old box and never shows in
// another item's editor.
export async function loadLog(id, reads = editorReads(id)) {
  const box = $('logBox');
  if (!box) return;
  loadChart(id, reads.chart);
  const got = await reads.log;
  const log = got.error === undefined ? got.value.rows || [] : [];
  if (box.isConnected) shownLog = log;
  if (!log.length) {
    box.innerHTML = `<em>${esc(t('No movements yet.'))}</em>`;
    return;
  }
  box.innerHTML = log
    .map((entry) => {
      const change = Number(entry.change) || 0;
      const cls = change >= 0 ? 'pos' : 'neg';
      const shown = (change >= 0 ? '+' : '') + plain(change, state.language);
      return (
        `<div class="log-row log-row--movement"><span>${esc(reasonText(entry.reason))}</span>` +
        `<span class="${cls}">${shown}</span><span>${esc(localTime(entry.created_at, state.language))}</span>` +
        `${reversalMarkup(entry, 'reverseLogMovement')}</div>`
      );
    })
    .join('');
}

// Books the opposite of one of the item's movements, once the user agrees.
async function reverseLogMovement(id) {
  const row = shownLog.find((r) => r.id === id);
  if (!row) return;
  if (!confirm(reverseQuestion(row, (v) => money(v, cur(), state.language)))) return;
  await commit(() => DB.reverseMovement(id), {
    ids: [row.item_id],
    failed: (text) => text || t('Reverse failed'),
    toast: t('Reversed #{id}', { id }),
  });
}

// The reads of the editor's movements and chart of item id, each as the
// settled answer { value } or { error }.
export function editorReads(id) {
  const from = new Date(Date.now() - 91 * 24 * 60 * 60 * 1000).toISOString().slice(0, 10);
  return {
    log: settled(DB.listMovements({ item: id, limit: LOG_ROWS })),
    chart: settled(DB.listMovements({ item: id, from, limit: 5000 })),
  };
}

// The last 90 days of the item's quantity, beside its movements.
async function loadChart(id, read) {
  const box = $('stockChart');
  if (!box) return;
  const got = await read;
  if (got.error !== undefined) return;
  if (!box.isConnected || state.currentId !== id) return;
  const item = state.editor.item || {};
  drawStockChart(box, item.quantity, item.low_stock, got.value.rows);
}

const ADJUST_FIELD_IDS = new Set(ADJUST_FIELDS);

// A key that changes a field's text (a character, Backspace, Delete, the
// number field's arrows).
const typesInto = (event) =>
  !event.ctrlKey &&
  !event.metaKey &&
  (event.key.length === 1 || ['Backspace', 'Delete', 'ArrowUp', 'ArrowDown'].includes(event.key));

// Keys inside the editor: Enter in a one-line field saves, Ctrl+Enter in
// Notes saves; Enter in the adjustment's quantity or reason goes on to
// "− Out", the everyday direction in a shop, so Enter, Enter books a sale;
// Shift+Tab from there reaches "+ In". Right after a booking, Enter on those
// buttons books again only once something was typed. True when handled.
export function editorKeydown(event) {
  const el = event.target;
  if (lastBooking && ADJUST_FIELD_IDS.has(el.id) && typesInto(event)) lastBooking.typed = true;
  if (event.key !== 'Enter' || event.altKey || event.shiftKey || event.metaKey) return false;
  if (el.dataset && el.dataset.action === 'quickAdjust' && !event.ctrlKey && repeatedBooking()) {
    showToast(t('Booked already: type a quantity to book again'));
    return true;
  }
  if (!$('mainArea').contains(el) || !el.id) return false;
  if (el.id === 'fAdjQty' || el.id === 'fAdjReason' || el.id === 'fAdjPrice') {
    if (event.ctrlKey) return false;
    $('mainArea').querySelector('[data-action="quickAdjust"][data-sign="-1"]').focus();
    return true;
  }
  if (el.id === 'fNotes' ? event.ctrlKey : !event.ctrlKey && el.tagName === 'INPUT') {
    saveItem();
    return true;
  }
  return false;
}

// After a write: the open item as the store has it now, unless the write
// did not touch it; typing in the form is kept unless it was what was saved.
async function redrawEditor({ ids: changed, full, money, saved, reads }) {
  const id = state.currentId;
  // A new item's form shows nothing of the store.
  if (id === null) return;
  if (!full && !changed.has(id)) {
    if (money) redrawFigures();
    return;
  }
  if (!state.items.some((it) => it.id === id)) {
    // The open item is no longer in the store.
    state.currentId = null;
    showView('none');
    $('mainArea').innerHTML = emptyStateMarkup(t('Select an item or add a new one'));
    return;
  }
  // What was read behind the write is of this item, unless the user moved on
  // to another one meanwhile; after another process's write it is read again.
  const fresh = !full && reads && reads.id === id;
  const got = await (fresh ? reads.item : settled(DB.getItem(id)));
  if (got.error !== undefined) {
    showToast(t('Could not open item'));
    return;
  }
  // The user may have moved on meanwhile.
  if (state.currentId !== id || state.view !== 'editor') return;
  const it = got.value || {};
  const shown = state.editor && state.editor.item && state.editor.item.id === id && $('fAdjQty');
  if (saved || !shown) renderForm(it);
  else refreshForm(it);
  loadLog(id, fresh ? reads.log : undefined);
}

export const actions = {
  loadItem: (el) => mayLeaveView() && loadItem(Number(el.dataset.id)),
  newItem: () => mayLeaveView() && newItem(),
  saveItem,
  deleteItem: () => deleteItem(state.currentId),
  quickAdjust: (el) => quickAdjust(Number(el.dataset.sign)),
  adjustReasonTyped: () => showSalePrice(),
  reverseLogMovement: (el) => reverseLogMovement(Number(el.dataset.id)),
  addBarcode: () => addBarcodeRow(),
  removeBarcode: (el) => el.closest('.barcode-row').remove(),
};

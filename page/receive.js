// The receive stock dialog: a delivery typed against several products at
// once and booked in one receive_stock call.

import { state } from './state.js';
import { esc, lower, matchesSearch, num, readNumber } from './format.js';
import { $, attempt, closeDialog, openDialog, showToast } from './ui.js';
import { mountVirtualList, unmountVirtualList } from './virtual-list.js';
import { loadList } from './item-list.js';
import { loadItem } from './item-editor.js';
import { showReport } from './report.js';

// Opened before the list is drawn, so that the list is laid out and sized
// at once; both happen before the next paint, so nobody sees the order.
export function openReceiveModal() {
  state.recvDraft = new Map();
  $('recvRef').value = '';
  $('recvSearch').value = '';
  openDialog('receiveModal');
  renderReceiveList();
}

export function closeReceiveModal() {
  closeDialog('receiveModal');
}

export function renderReceiveList() {
  const box = $('recvList');
  if (!state.items.length) {
    unmountVirtualList(box);
    box.innerHTML =
      '<div class="recv-empty">No products yet — add one first, then receive stock.</div>';
    return;
  }
  const q = lower($('recvSearch').value);
  const list = q ? state.items.filter((it) => matchesSearch(it, q)) : state.items;
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="recv-empty">No items match.</div>';
    return;
  }
  mountVirtualList(box, box, list.length, (i) => receiveRowMarkup(list[i]));
}

function receiveRowMarkup(it) {
  const id = Number(it.id);
  const draft = state.recvDraft.get(id);
  const sku = it.sku ? ' · ' + esc(it.sku) : '';
  const name = esc(it.name);
  return (
    '<div class="recv-row"><div class="recv-row__info">' +
    `<div class="recv-row__name">${name}</div>` +
    `<div class="recv-row__meta">On hand: ${num(it.quantity)}${sku}</div></div>` +
    `<input type="number" step="any" min="0" placeholder="Qty" aria-label="Quantity received of ${name}" ` +
    `value="${esc(draft ? draft.qty : '')}" data-input="setDraft" data-id="${id}" data-field="qty">` +
    '<input type="number" step="0.01" min="0" placeholder="Cost" title="New unit cost (optional)" ' +
    `aria-label="New unit cost of ${name} (optional)" ` +
    `value="${esc(draft ? draft.cost : '')}" data-input="setDraft" data-id="${id}" data-field="cost">` +
    '</div>'
  );
}

export function setDraft(id, field, text) {
  let entry = state.recvDraft.get(id);
  if (!entry) {
    entry = { qty: '', cost: '' };
    state.recvDraft.set(id, entry);
  }
  entry[field] = text;
}

// One line per draft entry whose quantity is above 0, in ascending item id
// order; cost only when one was typed.
export function receiveLines(draft) {
  const lines = [];
  const ids = [...draft.keys()].sort((a, b) => a - b);
  for (const id of ids) {
    const entry = draft.get(id);
    const qty = readNumber(entry.qty);
    if (!(qty > 0)) continue;
    const line = { id, qty };
    const cost = readNumber(entry.cost);
    if (!Number.isNaN(cost)) line.cost = cost;
    lines.push(line);
  }
  return lines;
}

export async function submitReceive() {
  const lines = receiveLines(state.recvDraft);
  if (!lines.length) {
    showToast('Enter a quantity for at least one item');
    return;
  }
  const got = await attempt(() => DB.receiveStock(lines, $('recvRef').value), 'Receive failed');
  if (!got) return;
  const n = got.value;
  closeReceiveModal();
  showToast(`Received stock for ${n} item${n === 1 ? '' : 's'}`);
  await loadList();
  if (state.onReport) showReport();
  else if (state.currentId !== null) await loadItem(state.currentId);
}

export const actions = {
  openReceiveModal,
  closeReceiveModal,
  renderReceiveList,
  setDraft: (el) => setDraft(Number(el.dataset.id), el.dataset.field, el.value),
  submitReceive,
};

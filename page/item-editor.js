// The item editor in the main area: opening an item or a new one, saving,
// deleting, the quick stock adjustment and the recent movements.

import { cur, state } from './state.js';
import { STATUS_WORD, esc, money, numberOrZero, plain, status } from './format.js';
import { $, attempt, closeSidebarMobile, emptyStateMarkup, showToast, statCard } from './ui.js';
import { filtered, loadList, renderList } from './item-list.js';

export async function loadItem(id) {
  const got = await attempt(() => DB.getItem(id), 'Could not open item');
  if (!got) return;
  state.currentId = id;
  renderList(filtered());
  renderForm(got.value || {});
  loadLog(id);
  closeSidebarMobile();
}

export function newItem() {
  state.currentId = null;
  renderForm({ quantity: 0, low_stock: 0, unit_cost: 0, unit_price: 0 });
  closeSidebarMobile();
}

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

export function renderForm(it) {
  state.onReport = false;
  const existing = state.currentId !== null;
  const q = Number(it.quantity) || 0;
  let html = '';

  if (existing) {
    const st = status(it);
    html +=
      '<div class="stat-row">' +
      statCard(plain(q), 'On hand') +
      statCard(money(q * (Number(it.unit_cost) || 0), cur()), 'Stock value (cost)') +
      statCard(money(q * (Number(it.unit_price) || 0), cur()), 'Retail value') +
      statCard(STATUS_WORD[st], 'Status', st === 'out' ? 'alert' : '') +
      '</div>';
  }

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
    `<textarea id="fNotes">${esc(it.notes)}</textarea></div></div>`;

  if (existing) {
    html +=
      '<div class="form-card"><h2>Quick stock adjustment</h2><div class="adjust">' +
      '<button class="btn btn-secondary" data-action="quickAdjust" data-sign="1">+ In</button>' +
      '<button class="btn btn-secondary" data-action="quickAdjust" data-sign="-1">− Out</button>' +
      '<input id="fAdjQty" type="number" step="any" min="0" placeholder="Qty" value="1">' +
      '<input id="fAdjReason" class="reason" type="text" placeholder="Reason (e.g. received shipment, sold 3)">' +
      '</div></div>' +
      '<div class="form-card"><h2>Recent movements</h2>' +
      '<div id="logBox" class="log-box">Loading…</div></div>';
  }

  html +=
    '<div class="form-actions"><button class="btn btn-primary" data-action="saveItem">Save Item</button>' +
    (existing
      ? '<button class="btn btn-danger btn-sm form-actions__end" data-action="deleteItem">Delete</button>'
      : '') +
    '</div>';

  $('mainArea').innerHTML = html;
}

export async function saveItem() {
  const item = {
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
  if (!item.name.trim()) {
    showToast('Enter an item name');
    return;
  }
  const saved = await attempt(() => DB.saveItem(item), (text) => text || 'Save failed');
  if (!saved) return;
  const id = saved.value;
  state.currentId = id;
  showToast('Item saved');
  await loadList();
  await loadItem(id);
}

export async function deleteItem(id) {
  if (!confirm('Delete this item?')) return;
  if (!(await attempt(() => DB.deleteItem(id), 'Delete failed'))) return;
  state.currentId = null;
  $('mainArea').innerHTML = emptyStateMarkup('Item deleted');
  await loadList();
  showToast('Deleted');
}

export async function quickAdjust(sign) {
  const q = Math.abs(numberOrZero($('fAdjQty').value));
  if (!q) {
    showToast('Enter a quantity');
    return;
  }
  const change = sign * q;
  if (!(await attempt(() => DB.adjustStock(state.currentId, change, $('fAdjReason').value), 'Update failed'))) {
    return;
  }
  showToast('Stock updated');
  await loadList();
  await loadItem(state.currentId);
}

// The box is taken before the request goes out: if the editor is redrawn
// meanwhile, a late answer lands in the detached old box and never shows in
// another item's editor.
export async function loadLog(id) {
  const box = $('logBox');
  if (!box) return;
  let log;
  try {
    log = (await DB.getLog(id)) || [];
  } catch (e) {
    log = [];
  }
  if (!log.length) {
    box.innerHTML = '<em>No movements yet.</em>';
    return;
  }
  box.innerHTML = log
    .map((entry) => {
      const change = Number(entry.change) || 0;
      const cls = change >= 0 ? 'pos' : 'neg';
      const shown = (change >= 0 ? '+' : '') + plain(change);
      return (
        `<div class="log-row"><span>${esc(entry.reason)}</span>` +
        `<span class="${cls}">${shown}</span><span>${esc(entry.created_at)}</span></div>`
      );
    })
    .join('');
}

export const actions = {
  loadItem: (el) => loadItem(Number(el.dataset.id)),
  newItem,
  saveItem,
  deleteItem: () => deleteItem(state.currentId),
  quickAdjust: (el) => quickAdjust(Number(el.dataset.sign)),
};

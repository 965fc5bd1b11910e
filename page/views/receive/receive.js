// The receive stock dialog: a delivery typed against several products at
// once and booked in one receive_stock call.

import { cur, state } from '../../state.js';
import { esc, lower, matchesSearch, money, num, plain } from '../../rules/format.js';
import {
  $,
  badNumberText,
  closeDialog,
  fieldNumber,
  markFieldError,
  openDialog,
  showToast,
  typedNumber,
  typedOrZero,
} from '../../ui/ui.js';
import { mountVirtualList, setCursor, unmountVirtualList } from '../../ui/virtual-list.js';
import { commit } from '../refresh.js';
import { ask } from '../../ui/current-view.js';
import { openLines, pieceCost } from '../../rules/orders.js';
import { t, tc, tn } from '../../rules/i18n.js';
import { attachReceiveCode, resetReceiveScan, whenScanned } from './receive-scan.js';

// Opened before the list is drawn, so that the list is laid out and sized
// at once; both happen before the next paint, so nobody sees the order.
export function openReceiveModal() {
  openReceive(null, new Map());
}

// The dialog for a delivery of an order: its open lines filled in (what is
// still to come, at the order's cost), shown first; other items can be
// found with the filter.
export function openReceiveForOrder(order) {
  const ids = order.lines.map((l) => Number(l.id));
  openReceive({ id: order.id, number: order.number, ids }, openLines(order, state.language));
}

function openReceive(order, draft) {
  state.recvOrder = order;
  state.recvDraft = draft;
  // TRANSLATORS: the receive dialog's title for a delivery of a purchase order; {number} is the order's number
  $('recvTitle').textContent = order ? t('Receive {number}', { number: order.number }) : t('Receive stock');
  $('recvRef').value = '';
  $('recvSearch').value = '';
  $('recvLabels').checked = false;
  resetReceiveScan();
  openDialog('receiveModal');
  renderReceiveList();
  drawDeliveryTotal();
}

// The delivery as typed so far, to check against the invoice: its lines,
// units and value at cost (the typed cost, else the item's own).
export function deliveryTotal(draft, items) {
  const byId = new Map(items.map((it) => [Number(it.id), it]));
  let lines = 0;
  let units = 0;
  let value = 0;
  for (const line of receiveLines(draft)) {
    const it = byId.get(line.id);
    lines++;
    units += line.qty;
    const cost = line.cost !== undefined ? line.cost : Number(it && it.unit_cost) || 0;
    value += line.qty * cost;
  }
  return { lines, units, value };
}

function drawDeliveryTotal() {
  const total = deliveryTotal(state.recvDraft, state.items);
  const box = $('recvTotal');
  box.textContent = total.lines
    ? [
        tn('{n} line', '{n} lines', total.lines),
        tn('{n} unit', '{n} units', total.units, { n: plain(total.units, state.language) }),
        // TRANSLATORS: the delivery's value at the items' unit costs
        t('{value} at cost', { value: money(total.value, cur(), state.language) }),
      ].join(' · ')
    : t('No lines yet');
}

// Ctrl+Enter anywhere in the dialog receives, as the button does.
export function receiveKeydown(event) {
  if (event.key !== 'Enter' || !event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return false;
  if (!$('receiveModal').classList.contains('open')) return false;
  submitReceive();
  return true;
}

export function closeReceiveModal() {
  closeDialog('receiveModal');
}

// The items the filter field lets through, in list order.
function receiveRows() {
  const q = lower($('recvSearch').value);
  if (!q && state.recvOrder) {
    const byId = new Map(state.items.map((it) => [Number(it.id), it]));
    return state.recvOrder.ids.map((id) => byId.get(id)).filter(Boolean);
  }
  return q ? state.items.filter((it) => matchesSearch(it, q)) : state.items;
}

// A scan of an item's code adds its pack to the item's line, and the line
// is brought into view.
function addScan(id, pack) {
  const entry = state.recvDraft.get(id);
  const before = entry ? typedOrZero(entry.qty) : 0;
  setDraft(id, 'qty', fieldNumber((Number.isNaN(before) ? 0 : before) + pack));
  renderReceiveList();
  const at = receiveRows().findIndex((it) => Number(it.id) === id);
  if (at >= 0) setCursor($('recvList'), at);
}
whenScanned(addScan);

export function renderReceiveList() {
  const box = $('recvList');
  if (!state.items.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="recv-empty">' + t('No products yet — add one first, then receive stock.') + '</div>';
    return;
  }
  const list = receiveRows();
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = `<div class="recv-empty">${t('No items match.')}</div>`;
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
    `<div class="recv-row__meta">${t('On hand: {quantity}', { quantity: num(it.quantity, state.language) })}${sku}</div></div>` +
    // TRANSLATORS: short placeholder of the quantity received
    `<input type="text" inputmode="decimal" placeholder="${t('Qty')}" ` +
    `aria-label="${t('Quantity received of {name}', { name })}"${errorClass(draft, 'qty')} ` +
    `value="${esc(draft ? draft.qty : '')}" data-input="setDraft" data-id="${id}" data-field="qty">` +
    `<input type="text" inputmode="decimal" placeholder="${t('Cost')}" title="${t('New unit cost (optional)')}" ` +
    `aria-label="${t('New unit cost of {name} (optional)', { name })}"${errorClass(draft, 'cost')} ` +
    `value="${esc(draft ? draft.cost : '')}" data-input="setDraft" data-id="${id}" data-field="cost">` +
    costPerMarkup(draft, id, name) +
    '</div>'
  );
}

// A line of an order bought by the case: its cost typed per piece or per
// case, chosen beside the cost.
function costPerMarkup(draft, id, name) {
  if (!draft || !(draft.pack > 1)) return '';
  const perCase = draft.per === 'case';
  return (
    `<select class="recv-per" data-change="setCostPer" data-id="${id}" aria-label="${t('Cost of {name} typed per', { name })}">` +
    // TRANSLATORS: the cost typed is for one piece
    `<option value="piece"${perCase ? '' : ' selected'}>${tc('cost per piece', 'each')}</option>` +
    // TRANSLATORS: the cost typed is for a case of {n} pieces
    `<option value="case"${perCase ? ' selected' : ''}>${t('per {n}', { n: draft.pack })}</option></select>`
  );
}

function setCostPer(id, per) {
  const entry = state.recvDraft.get(id);
  if (!entry) return;
  entry.per = per;
  drawDeliveryTotal();
}

const errorClass = (draft, field) => (draft && draft.refused === field ? ' class="field-error"' : '');

// text is the field's value; bad is true when what was typed is no number
// in the interface's region, which submitReceive refuses.
export function setDraft(id, field, text, bad = false) {
  let entry = state.recvDraft.get(id);
  if (!entry) {
    entry = { qty: '', cost: '', bad: {} };
    state.recvDraft.set(id, entry);
  }
  entry[field] = text;
  entry.bad[field] = bad;
  if (entry.refused === field) entry.refused = null;
  if ($('recvTotal')) drawDeliveryTotal();
}

// The first draft entry whose typing is no number where it matters: a bad
// quantity, or a bad cost beside a quantity that makes a line.
function refusedEntry(draft) {
  const ids = [...draft.keys()].sort((a, b) => a - b);
  for (const id of ids) {
    const entry = draft.get(id);
    if (!entry.bad) continue;
    if (entry.bad.qty) return [id, 'qty'];
    if (entry.bad.cost && typedNumber(entry.qty) > 0) return [id, 'cost'];
  }
  return null;
}

// Marks the field in the error style, brings its row into view (showing
// every product again if the filter hides it) and focuses it.
function showRefused(id, field) {
  state.recvDraft.get(id).refused = field;
  const item = state.items.find((it) => Number(it.id) === id);
  if (!receiveRows().includes(item)) $('recvSearch').value = '';
  renderReceiveList();
  setCursor($('recvList'), receiveRows().indexOf(item));
  const el = $('recvList').querySelector(`input[data-id="${id}"][data-field="${field}"]`);
  if (el) {
    markFieldError(el);
    el.focus();
  }
  const name = item ? item.name : id;
  showToast(field === 'qty' ? t('Quantity of {name} is not a number', { name }) : t('Cost of {name} is not a number', { name }));
}

// One line per draft entry whose quantity is above 0, in ascending item id
// order; cost only when one was typed.
export function receiveLines(draft) {
  const lines = [];
  const ids = [...draft.keys()].sort((a, b) => a - b);
  for (const id of ids) {
    const entry = draft.get(id);
    const qty = typedNumber(entry.qty);
    if (!(qty > 0)) continue;
    const line = { id, qty };
    const cost = typedNumber(entry.cost);
    if (!Number.isNaN(cost)) line.cost = pieceCost(cost, entry);
    lines.push(line);
  }
  return lines;
}

export async function submitReceive() {
  const refused = refusedEntry(state.recvDraft);
  if (refused) {
    showRefused(...refused);
    return;
  }
  const lines = receiveLines(state.recvDraft);
  if (!lines.length) {
    showToast(t('Enter a quantity for at least one item'));
    return;
  }
  const order = state.recvOrder;
  const reference = $('recvRef').value;
  const labels = $('recvLabels').checked;
  const got = await commit(() => (order ? DB.receiveOrder(order.id, lines, reference) : DB.receiveStock(lines, reference)), {
    ids: lines.map((line) => line.id),
    failed: order ? (text) => text || t('Receive failed') : t('Receive failed'),
    written: closeReceiveModal,
    undo: (answer) => {
      const n = Number(answer);
      return order
        ? tn('Received {n} line of {number}', 'Received {n} lines of {number}', n, { number: order.number })
        : tn('Received stock for {n} item', 'Received stock for {n} items', n);
    },
  });
  if (got && labels) ask('openReceivedLabels', lines);
}

export const actions = {
  openReceiveModal,
  closeReceiveModal,
  renderReceiveList,
  attachReceiveCode: (el) => attachReceiveCode(el.dataset.code),
  setCostPer: (el) => setCostPer(Number(el.dataset.id), el.value),
  setDraft: (el) => setDraft(Number(el.dataset.id), el.dataset.field, el.value, badNumberText(el.value)),
  submitReceive,
};

// Purchase orders in the main area: the list of orders, the new order's
// suggestions (one draft per supplier from what is low or out), and one
// order: a draft edited and saved, sent, received through the receive
// dialog, cancelled, and put on paper or in a CSV file.

import { cur, state } from '../state.js';
import { esc, lower, matchesSearch, money, num } from '../rules/format.js';
import {
  addLine,
  deliveriesText,
  draftFromOrder,
  draftFromSuggestion,
  draftTotal,
  draftsDiffer,
  offPack,
  orderToSave,
  packText,
  receivedCostDiffers,
  statusWord,
  supplierLabel,
} from '../rules/orders.js';
import { t, tc, tn } from '../rules/i18n.js';
import { localDate, localTime } from '../rules/journal-period.js';
import { $, attempt, closeSidebarMobile, markFieldError, settled, showToast } from '../ui/ui.js';
import { filtered, renderList } from './item-list.js';
import { ask, mayLeaveView, showView } from '../ui/current-view.js';
import { commit } from './refresh.js';

// The order open in the main area: { order (get_order's, null for a new
// draft), draft (while it is a draft), saved (the draft as last saved) }.
let open = null;
// The suggestions of the new order view.
let suggestions = [];

const m = (v) => money(v, cur(), state.language);
const copyOf = (draft) => JSON.parse(JSON.stringify(draft));
// A line's total at its typed figures (one not yet a number counts 0).
const lineTotal = (l) => draftTotal({ lines: [l] }, state.language);

function statusBadge(status) {
  return `<span class="order-status order-status--${status.replace(' ', '-')}">${esc(statusWord(status))}</span>`;
}

function enterView(view) {
  showView(view, { redraw: redrawOrders, reads: orderReads, mayLeave: mayLeaveOrder });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();
}

// Unsaved typing in a draft is given up only when the user says so.
function mayLeaveOrder() {
  if (!open || !open.draft || !draftsDiffer(open.draft, open.saved)) return true;
  const question = open.order
    ? t('Discard your changes to {order}?', { order: open.order.number })
    : t('Discard your changes to the new order?');
  if (!confirm(question)) return false;
  open = null;
  return true;
}

// ---- The list of orders -------------------------------------------------

export async function showOrders() {
  if (!mayLeaveView()) return;
  open = null;
  enterView('orders');
  await drawOrders();
}

async function drawOrders() {
  const got = await attempt(() => DB.listOrders(), (text) => text || t('Could not read the orders'));
  if (!got || state.view !== 'orders') return;
  const orders = got.value;
  let html =
    `<div class="report-head"><div class="report-title">${esc(t('Purchase orders'))}</div>` +
    `<div class="report-actions"><button class="btn btn-primary btn-sm" data-action="newOrder">${esc(t('New order'))}</button></div></div>` +
    '<div class="form-card">';
  if (!orders.length) {
    // TRANSLATORS: "New order" is the button beside this text.
    html += `<div class="report-empty">${esc(t('No orders yet. "New order" suggests one for each supplier from what is low or out of stock.'))}</div>`;
  } else {
    html +=
      `<table class="cat-table orders-table"><thead><tr><th>${esc(t('Order'))}</th><th>${esc(t('Supplier'))}</th><th>${esc(t('Status'))}</th>` +
      `<th>${esc(t('Date'))}</th><th class="r">${esc(t('Lines'))}</th><th class="r">${esc(t('Total'))}</th></tr></thead><tbody>`;
    for (const o of orders) {
      html +=
        `<tr><td><button type="button" class="link-button" data-action="openOrder" data-id="${o.id}">${esc(o.number)}</button></td>` +
        `<td>${esc(supplierLabel(o.supplier))}</td><td>${statusBadge(o.status)}</td>` +
        `<td class="muted nowrap">${esc(localDate(o.created_at, state.language))}</td><td class="r">${o.lines}</td>` +
        `<td class="r nowrap">${m(o.total)}</td></tr>`;
    }
    html += '</tbody></table>';
  }
  $('mainArea').innerHTML = html + '</div>';
}

// ---- A new order: the suggestions ---------------------------------------

async function newOrder() {
  if (!mayLeaveOrder()) return;
  const got = await attempt(() => DB.suggestOrders(), (text) => text || t('Could not suggest orders'));
  if (!got) return;
  suggestions = got.value;
  open = null;
  enterView('orders-new');
  let html =
    `<div class="report-head"><div class="report-title">${esc(t('New order'))}</div><div class="report-actions">` +
    `<button class="btn btn-secondary btn-sm" data-action="showOrders">${esc(t('All orders'))}</button>` +
    `<button class="btn btn-secondary btn-sm" data-action="startEmptyOrder">${esc(t('Empty order'))}</button></div></div>`;
  if (!suggestions.length) {
    html += `<div class="form-card"><div class="well-stocked">✓ ${esc(t('Nothing is low or out of stock.'))}</div></div>`;
  }
  suggestions.forEach((group, index) => {
    const total = draftTotal(draftFromSuggestion(group, state.language), state.language);
    html +=
      `<div class="form-card"><div class="order-group-head"><h2>${esc(supplierLabel(group.supplier))}</h2>` +
      `<span class="muted">${esc(tn('{n} item', '{n} items', group.lines.length))} · ${m(total)}</span>` +
      `<button class="btn btn-primary btn-sm" data-action="startSuggestedOrder" data-index="${index}">${esc(t('Start this order'))}</button></div>` +
      // Six columns in the narrowest window: the SKU's and the cost's heads are short ones.
      `<table class="cat-table order-suggestions"><thead><tr><th>${esc(t('Item'))}</th><th>${esc(tc('paper column', 'SKU'))}</th><th class="r">${esc(t('On hand'))}</th>` +
      // TRANSLATORS: column of the item's low-stock level.
      `<th class="r">${esc(t('Low at'))}</th><th class="r">${esc(t('Suggested'))}</th>` +
      // TRANSLATORS: the unit cost as the head of a narrow column; abbreviate where the word is long.
      `<th class="r">${esc(tc('narrow column', 'Unit cost'))}</th></tr></thead><tbody>`;
    for (const l of group.lines) {
      html +=
        `<tr><td>${esc(l.name)}</td><td class="muted">${esc(l.sku)}</td><td class="r">${num(l.quantity, state.language)}</td>` +
        `<td class="r">${num(l.low_stock, state.language)}</td><td class="r nowrap">${packText(l.suggested, l.order_pack, (v) => num(v, state.language))}</td><td class="r nowrap">${m(l.unit_cost)}</td></tr>`;
    }
    html += '</tbody></table></div>';
  });
  $('mainArea').innerHTML = html;
}

function startDraft(draft) {
  open = { order: null, draft, saved: copyOf(draft) };
  // A suggestion is unsaved work from the start.
  open.saved.lines = [];
  enterView('order');
  drawOrder();
  const first = $('mainArea').querySelector('input');
  if (first) first.focus();
}

// ---- One order -----------------------------------------------------------

async function openOrder(id) {
  if (!mayLeaveView()) return;
  await loadOrder(id);
}

// sent: the order's get_order sent already (behind a write).
async function loadOrder(id, sent = null) {
  const got = await attempt(() => sent || DB.getOrder(id), (text) => text || t('Could not open the order'));
  if (!got) return;
  const order = got.value;
  const draft = order.status === 'draft' ? draftFromOrder(order, state.language) : null;
  open = { order, draft, saved: draft && copyOf(draft) };
  enterView('order');
  drawOrder();
}

// The line's pack, told on its quantity field: what whole packs make, or
// that the quantity typed is not whole packs.
function packTitle(l) {
  const pack = Number(l.order_pack) || 1;
  if (pack <= 1) return '';
  const values = { n: num(pack, state.language) };
  const title = offPack(l.quantity, pack, state.language)
    ? t('Sold in packs of {n}: this is not whole packs', values)
    : t('Sold in packs of {n}', values);
  return ` title="${esc(title)}"`;
}

function lineRow(l, index) {
  const name = esc(l.name);
  const named = { name: l.name };
  return (
    `<tr><td class="muted">${esc(l.sku)}</td><td>${name}</td>` +
    `<td class="r"><input class="order-input${offPack(l.quantity, l.order_pack, state.language) ? ' order-input--off-pack' : ''}" type="text" inputmode="decimal" value="${esc(l.quantity)}" aria-label="${esc(t('Quantity of {name}', named))}" data-input="setOrderLine" data-index="${index}" data-field="quantity"${packTitle(l)}></td>` +
    `<td class="r"><input class="order-input" type="text" inputmode="decimal" value="${esc(l.unit_cost)}" aria-label="${esc(t('Unit cost of {name}', named))}" data-input="setOrderLine" data-index="${index}" data-field="unit_cost"></td>` +
    `<td class="r nowrap" data-line-total="${index}">${m(lineTotal(l))}</td>` +
    `<td class="r"><button type="button" class="btn btn-secondary btn-sm" aria-label="${esc(t('Remove {name}', named))}" data-action="removeOrderLine" data-index="${index}">✕</button></td></tr>`
  );
}

// A sent line: what was ordered at what cost, then what came at what cost
// (each delivery's cost in the cell's title).
function fixedRow(l) {
  const over = l.received > l.ordered ? ' order-over' : '';
  const came = l.received_cost === null || l.received_cost === undefined;
  const off = receivedCostDiffers(l) ? ' order-over' : '';
  const deliveries = deliveriesText(l, m, (v) => num(v, state.language));
  return (
    `<tr><td class="muted">${esc(l.sku)}</td><td>${esc(l.name)}</td><td class="r nowrap">${packText(l.ordered, l.order_pack, (v) => num(v, state.language))}</td>` +
    `<td class="r nowrap">${m(l.unit_cost)}</td><td class="r nowrap">${m(l.ordered * l.unit_cost)}</td>` +
    `<td class="r order-received${over}">${num(l.received, state.language)}</td>` +
    `<td class="r nowrap order-received${off}" data-received-cost${deliveries ? ` title="${esc(deliveries)}"` : ''}>${came ? '—' : m(l.received_cost)}</td>` +
    `<td class="r nowrap order-received">${came ? '—' : m(l.received_value)}</td></tr>`
  );
}

function drawOrder() {
  const { order, draft } = open;
  const status = order ? order.status : 'draft';
  const title = order ? order.number : t('New order');
  const button = (kind, action, text) => `<button class="btn ${kind} btn-sm" data-action="${action}">${esc(text)}</button>`;
  const buttons = [];
  if (order && (status === 'sent' || status === 'partly received' || status === 'draft')) {
    buttons.push(button('btn-primary', 'receiveOrder', t('Receive…')));
  }
  if (draft) buttons.push(button('btn-secondary', 'markOrderSent', t('Mark sent')));
  if (order) {
    buttons.push(
      button('btn-secondary', 'saveOrderPdf', t('Save PDF…')),
      button('btn-secondary', 'printOrder', t('Print…')),
      button('btn-secondary', 'exportOrderCsv', t('Export CSV…')),
    );
  }
  if (order && status !== 'received' && status !== 'cancelled') {
    buttons.push(button('btn-danger', 'cancelOrder', t('Cancel order')));
  }
  let html =
    `<div class="report-head"><div class="report-title">${esc(title)} ${statusBadge(status)}</div>` +
    `<div class="report-actions">${buttons.join('')}</div></div><div class="form-card">`;
  if (draft) {
    html +=
      `<div class="order-fields"><div class="field"><label for="oSupplier">${esc(t('Supplier'))}</label>` +
      `<input id="oSupplier" type="text" value="${esc(draft.supplier)}" placeholder="${esc(supplierLabel(''))}" data-input="setOrderField" data-field="supplier"></div>` +
      `<div class="field"><label for="oNote">${esc(t('Note for the supplier'))}</label>` +
      `<input id="oNote" type="text" value="${esc(draft.note)}" data-input="setOrderField" data-field="note"></div></div>` +
      `<table class="cat-table order-lines"><thead><tr><th>${esc(t('SKU'))}</th><th>${esc(t('Item'))}</th><th class="r">${esc(t('Quantity'))}</th>` +
      `<th class="r">${esc(t('Unit cost'))}</th><th class="r">${esc(t('Line total'))}</th><th></th></tr></thead><tbody>` +
      draft.lines.map(lineRow).join('') +
      `</tbody><tfoot><tr><td></td><td>${esc(t('Total'))}</td><td></td><td></td><td id="orderTotal" class="r nowrap">${m(draftTotal(draft, state.language))}</td><td></td></tr></tfoot></table>` +
      `<div class="order-add"><input id="oAdd" class="search-input" type="search" placeholder="${esc(t('Add an item: name or SKU'))}" ` +
      `aria-label="${esc(t('Add an item to the order'))}" data-input="findOrderItem"><div id="oAddMatches" class="order-add__matches"></div></div>` +
      `<div class="modal-actions"><button class="btn btn-primary" data-action="saveOrder">${esc(t('Save draft'))}</button></div>`;
  } else {
    const supplier = `<strong>${esc(supplierLabel(order.supplier))}</strong>`;
    const made = esc(localTime(order.created_at, state.language));
    const when = order.sent_at
      ? t('Made {made} · sent {sent}', { made, sent: esc(localTime(order.sent_at, state.language)) })
      : t('Made {made}', { made });
    html +=
      // TRANSLATORS: the supplier an order goes to.
      `<div class="order-meta"><span>${t('To: {supplier}', { supplier })}</span>` +
      `<span class="muted">${when}</span></div>` +
      (order.note ? `<p class="modal-note">${esc(order.note)}</p>` : '') +
      // What was ordered and what came, each as quantity, unit cost and total.
      '<table class="cat-table order-lines order-lines--fixed"><thead>' +
      // TRANSLATORS: "Ordered" and "Received" head three columns each: quantity, unit cost, total.
      `<tr><th colspan="2"></th><th colspan="3" class="c" id="orderOrderedHead">${esc(t('Ordered'))}</th>` +
      `<th colspan="3" class="c order-received" id="orderReceivedHead">${esc(t('Received'))}</th></tr>` +
      `<tr><th>${esc(t('SKU'))}</th><th>${esc(t('Item'))}</th>` +
      // TRANSLATORS: short column head for a quantity.
      `<th class="r" headers="orderOrderedHead" title="${esc(t('Quantity ordered'))}">${esc(t('Qty'))}</th>` +
      `<th class="r" headers="orderOrderedHead" title="${esc(t('Unit cost ordered'))}">${esc(t('Cost'))}</th>` +
      `<th class="r" headers="orderOrderedHead" title="${esc(t('Line total ordered'))}">${esc(t('Total'))}</th>` +
      `<th class="r order-received" headers="orderReceivedHead" title="${esc(t('Quantity received'))}">${esc(t('Qty'))}</th>` +
      `<th class="r order-received" headers="orderReceivedHead" title="${esc(t('Unit cost received'))}">${esc(t('Cost'))}</th>` +
      `<th class="r order-received" headers="orderReceivedHead" title="${esc(t('Total received'))}">${esc(t('Total'))}</th></tr></thead><tbody>` +
      order.lines.map(fixedRow).join('') +
      `</tbody><tfoot><tr><td></td><td>${esc(t('Total'))}</td><td></td><td></td><td class="r nowrap" data-ordered-total>${m(order.total)}</td>` +
      `<td class="order-received"></td><td class="order-received"></td><td class="r nowrap order-received" data-received-total>${m(order.received_total)}</td></tr></tfoot></table>`;
  }
  $('mainArea').innerHTML = html + '</div>';
}

function setOrderField(el) {
  open.draft[el.dataset.field] = el.value;
}

function setOrderLine(el) {
  const index = Number(el.dataset.index);
  const line = open.draft.lines[index];
  line[el.dataset.field] = el.value;
  el.classList.remove('field-error');
  if (el.dataset.field === 'quantity') el.classList.toggle('order-input--off-pack', offPack(line.quantity, line.order_pack, state.language));
  const cell = $('mainArea').querySelector(`[data-line-total="${index}"]`);
  if (cell) cell.textContent = m(lineTotal(line));
  $('orderTotal').textContent = m(draftTotal(open.draft, state.language));
}

function removeOrderLine(el) {
  open.draft.lines.splice(Number(el.dataset.index), 1);
  drawOrder();
}

function findOrderItem(el) {
  const q = lower(el.value.trim());
  const box = $('oAddMatches');
  if (!q) {
    box.innerHTML = '';
    return;
  }
  const matches = [];
  for (const it of state.items) {
    if (matchesSearch(it, q)) matches.push(it);
    if (matches.length === 8) break;
  }
  box.innerHTML = matches.length
    ? matches
        .map(
          (it) =>
            `<button type="button" class="btn btn-secondary btn-sm" data-action="addOrderItem" data-id="${Number(it.id)}">` +
            `${esc(it.name)}${it.sku ? ` <span class="muted">${esc(it.sku)}</span>` : ''}</button>`,
        )
        .join('')
    : `<span class="muted">${esc(t('No items match.'))}</span>`;
}

function addOrderItem(el) {
  const item = state.items.find((it) => Number(it.id) === Number(el.dataset.id));
  if (!item) return;
  open.draft = addLine(open.draft, item, state.language);
  drawOrder();
  const input = $('mainArea').querySelector(`input[data-field="quantity"][data-index="${open.draft.lines.findIndex((l) => l.id === Number(item.id))}"]`);
  if (input) input.focus();
}

// Saves the draft: true when it is stored as shown.
async function saveDraft() {
  const made = orderToSave(open.draft, state.language);
  if (made.refused) {
    const { index, field } = made.refused;
    const el = $('mainArea').querySelector(`input[data-index="${index}"][data-field="${field}"]`);
    if (el) {
      markFieldError(el);
      el.focus();
    }
    const values = { name: open.draft.lines[index].name };
    showToast(
      field === 'quantity'
        ? t('Quantity of {name} must be a number of 0 or more', values)
        : t('Unit cost of {name} must be a number of 0 or more', values),
    );
    return false;
  }
  const got = await attempt(() => DB.saveOrder(made.order), (text) => text || t('Could not save the order'));
  if (!got) return false;
  await loadOrder(Number(got.value));
  return true;
}

async function saveOrder() {
  if (await saveDraft()) showToast(t('Saved {order}', { order: open.order.number }));
}

// Whatever is typed in a draft is saved before it goes on paper or out.
async function savedOrder() {
  if (open.draft && (!open.order || draftsDiffer(open.draft, open.saved))) {
    if (!(await saveDraft())) return null;
  }
  return open.order;
}

// A line whose item was deleted cannot go to the supplier: the user is
// offered to drop such lines and send the rest.
function dropGoneLines() {
  const gone = open.order ? open.order.lines.filter((l) => l.gone && l.ordered > 0) : [];
  if (!gone.length) return true;
  const names = gone.map((l) => l.name).join(', ');
  const question = tn(
    '{names} is no longer in the store. Drop its line and send the rest?',
    '{names} are no longer in the store. Drop their lines and send the rest?',
    gone.length,
    { names },
  );
  if (!confirm(question)) return false;
  open.draft = { ...open.draft, lines: open.draft.lines.filter((l) => !gone.some((g) => g.id === l.id)) };
  return true;
}

async function markOrderSent() {
  if (!dropGoneLines()) return;
  const order = await savedOrder();
  if (!order) return;
  // The order is read again right behind the write and drawn with the list.
  await commit(() => DB.markOrderSent(order.id), {
    failed: (text) => text || t('Could not mark the order sent'),
    toast: t('{order} marked sent', { order: order.number }),
  });
}

async function cancelOrder() {
  const order = open.order;
  if (!confirm(t('Cancel {order}? Nothing more can be received on it.', { order: order.number }))) return;
  await commit(() => DB.cancelOrder(order.id), {
    failed: (text) => text || t('Could not cancel the order'),
    // Typing in a cancelled draft is given up with it.
    written: () => {
      if (open && open.order && open.order.id === order.id) open.draft = null;
    },
    toast: t('{order} cancelled', { order: order.number }),
  });
}

async function receiveOrder() {
  const order = await savedOrder();
  if (order) ask('openReceiveForOrder', order);
}

async function paper(run, done) {
  const order = await savedOrder();
  if (!order) return;
  const got = await attempt(() => run(order.id), (text) => text || t('Could not write the order'));
  const text = got && got.value ? done(got.value) : '';
  if (text) showToast(text);
}

// After a write (a delivery, an undo): the list or the order as the store
// has it now. A draft is read again too unless it holds unsaved typing: a
// delivery against it has made it sent.
async function redrawOrders({ reads }) {
  if (state.view === 'orders') await drawOrders();
  else if (state.view === 'order' && open && open.order && !(open.draft && draftsDiffer(open.draft, open.saved))) {
    const id = open.order.id;
    await loadOrder(id, reads && reads.id === id ? reads.order : null);
  }
}

// The open order, read right behind a write (a delivery against it), so it
// is drawn in the same frame as the list.
function orderReads() {
  if (state.view !== 'order' || !open || !open.order) return null;
  const order = DB.getOrder(open.order.id);
  return { id: open.order.id, order, ready: settled(order) };
}

export const actions = {
  showOrders: () => showOrders(),
  newOrder,
  startSuggestedOrder: (el) => startDraft(draftFromSuggestion(suggestions[Number(el.dataset.index)], state.language)),
  startEmptyOrder: () => startDraft({ id: 0, supplier: '', note: '', lines: [] }),
  openOrder: (el) => openOrder(Number(el.dataset.id)),
  setOrderField,
  setOrderLine,
  removeOrderLine,
  findOrderItem,
  addOrderItem,
  saveOrder,
  markOrderSent,
  cancelOrder,
  receiveOrder,
  saveOrderPdf: () => paper(DB.saveOrderPdf, (path) => t('Saved: {path}', { path })),
  printOrder: () => paper(DB.printOrder, (outcome) => (outcome === 'printed' ? t('Order sent to the printer') : '')),
  exportOrderCsv: () => paper(DB.exportOrderCsv, (path) => t('Saved: {path}', { path })),
};

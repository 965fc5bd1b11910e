'use strict';

const PRODUCT_PAGE_URL = 'https://corvantis.example/inventory';
const TOAST_MS = 2400;
const MAX_LOGO_BYTES = 2 * 1024 * 1024;
const NARROW_MAX_WIDTH = 768;

const SYM = {
  USD: '$',
  EUR: '€',
  GBP: '£',
  CAD: 'C$',
  AUD: 'A$',
  NGN: '₦',
  ZAR: 'R',
  KES: 'KSh',
  GHS: 'GH₵',
  XOF: 'CFA',
  INR: '₹',
  MXN: 'MX$',
  BRL: 'R$',
  JPY: '¥',
  PHP: '₱',
};

let items = [];
let currentId = null;
let currentFilter = 'all';
let onReport = false;
let recvDraft = new Map();
let bizData = { name: '', email: '', currency: 'USD', logo: '' };

const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------------------
// Page-wide rules: status, money and number forms, escaping

function status(it) {
  const q = Number(it.quantity) || 0;
  const l = Number(it.low_stock) || 0;
  if (q <= 0) return 'out';
  if (l > 0 && q <= l) return 'low';
  return 'ok';
}

function cur() {
  return (bizData && bizData.currency) || 'USD';
}

function sym(code) {
  if (!code) return '$';
  return Object.hasOwn(SYM, code) ? SYM[code] : code;
}

// toFixed rounds the exact binary value with ties away from zero and keeps the
// minus sign after the symbol, which is the form money figures are shown in.
function money(v) {
  const n = Number(v) || 0;
  return sym(cur()) + n.toFixed(2);
}

const NUM_FORMAT = new Intl.NumberFormat(undefined, { maximumFractionDigits: 2 });

function num(v) {
  let n = Number(v);
  if (Number.isNaN(n)) n = 0;
  const rounded = Math.round(n * 100) / 100;
  // Math.round can give -0, which the formatter would show as "-0".
  return NUM_FORMAT.format(rounded === 0 ? 0 : rounded);
}

// JavaScript's own number text is already the shortest one that reads back.
function plain(v) {
  return String(Number(v) || 0);
}

function esc(s) {
  if (s === undefined || s === null) return '';
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

const lower = (s) => (s === undefined || s === null ? '' : String(s)).toLowerCase();

function matchesSearch(it, q) {
  return lower(it.name).includes(q) || lower(it.sku).includes(q) || lower(it.category).includes(q);
}

// The bridge rejects with the bare error text; anything else is a fault of
// the transport and shows its message.
function errorText(e) {
  if (typeof e === 'string') return e;
  return (e && e.message) || '';
}

// An empty or blank text is no number here, unlike Number('') which is 0.
function readNumber(text) {
  return String(text).trim() === '' ? NaN : Number(text);
}

// ---------------------------------------------------------------------------
// Virtual lists: the web view spends about 0.15 ms laying out each row, so a
// long list keeps only the rows near the viewport in the document, inside a
// spacer as tall as all rows together. Rows are plain markup from renderRow
// and all of one height, measured from a drawn row.

const OVERSCAN_ROWS = 20;
const virtualViews = new Map();

function mountVirtualList(scroller, host, count, renderRow) {
  let view = virtualViews.get(scroller);
  if (!view || view.host !== host || !view.spacer.isConnected || view.spacer.parentNode !== host) {
    const spacer = document.createElement('div');
    spacer.className = 'vlist';
    const win = document.createElement('div');
    win.className = 'vlist-window';
    spacer.appendChild(win);
    host.replaceChildren(spacer);
    view = { scroller, host, spacer, win, rowHeight: 0, first: 0, last: 0 };
    virtualViews.set(scroller, view);
    watchScroller(scroller);
  }
  view.count = count;
  view.renderRow = renderRow;
  view.first = 0;
  view.last = 0;
  view.win.replaceChildren();
  drawVirtualRows(view);
}

function unmountVirtualList(scroller) {
  virtualViews.delete(scroller);
}

const watchedScrollers = new WeakSet();

function watchScroller(scroller) {
  if (watchedScrollers.has(scroller)) return;
  watchedScrollers.add(scroller);
  const redraw = () => {
    const view = virtualViews.get(scroller);
    if (!view) return;
    if (!view.spacer.isConnected) {
      virtualViews.delete(scroller);
      return;
    }
    drawVirtualRows(view);
  };
  scroller.addEventListener('scroll', redraw, { passive: true });
  // A resize can change the row height too (the narrow layout enlarges
  // inputs), and fires when a closed dialog's list first becomes visible.
  new ResizeObserver(() => {
    const view = virtualViews.get(scroller);
    if (view) view.rowHeight = 0;
    redraw();
  }).observe(scroller);
}

function rowsFromMarkup(html) {
  const t = document.createElement('template');
  t.innerHTML = html;
  return t.content;
}

function buildRows(view, from, to) {
  let html = '';
  for (let i = from; i < to; i++) html += view.renderRow(i);
  return rowsFromMarkup(html);
}

function measureRowHeight(view) {
  if (view.count === 0) return 0;
  if (view.last <= view.first) {
    view.win.replaceChildren(buildRows(view, 0, 1));
    view.first = 0;
    view.last = 1;
  }
  const row = view.win.firstElementChild;
  return row ? row.getBoundingClientRect().height : 0;
}

function drawVirtualRows(view) {
  if (!view.rowHeight) {
    view.rowHeight = measureRowHeight(view);
    if (!view.rowHeight) {
      // Not laid out (its container is hidden): draw a first screenful in
      // flow and size the list properly once it is laid out.
      const last = Math.min(view.count, 50);
      view.win.replaceChildren(buildRows(view, 0, last));
      view.first = 0;
      view.last = last;
      view.spacer.style.height = '';
      view.win.style.position = 'static';
      requestAnimationFrame(() => {
        if (virtualViews.get(view.scroller) === view && !view.rowHeight) drawVirtualRows(view);
      });
      return;
    }
  }
  const h = view.rowHeight;
  view.spacer.style.height = view.count * h + 'px';
  view.win.style.position = '';

  const viewport = view.scroller.getBoundingClientRect();
  const spacerTop = view.spacer.getBoundingClientRect().top;
  const visibleTop = viewport.top - spacerTop;
  const visibleBottom = visibleTop + view.scroller.clientHeight;
  const first = Math.max(0, Math.floor(visibleTop / h) - OVERSCAN_ROWS);
  const last = Math.min(view.count, Math.max(first, Math.ceil(visibleBottom / h) + OVERSCAN_ROWS));
  const win = view.win;
  win.style.top = first * h + 'px';
  if (first === view.first && last === view.last) return;

  // Keep the rows that stay in range so that a focused field survives
  // scrolling; only the edges are added or removed.
  if (last <= view.first || first >= view.last) {
    win.replaceChildren(buildRows(view, first, last));
  } else {
    for (let i = view.first; i < first; i++) win.firstElementChild.remove();
    for (let i = last; i < view.last; i++) win.lastElementChild.remove();
    if (first < view.first) win.prepend(buildRows(view, first, view.first));
    if (last > view.last) win.append(buildRows(view, view.last, last));
  }
  view.first = first;
  view.last = last;
}

// ---------------------------------------------------------------------------
// Shell: start-up, toast, sidebar panel, export, footer link

async function init() {
  try {
    const b = await DB.getBusiness();
    if (b) bizData = b;
  } catch (e) {
    console.error('get_business failed:', e);
  }
  prefillBiz();
  await loadList();
}

function showToast(m) {
  const t = $('toast');
  t.textContent = m;
  t.classList.add('show');
  setTimeout(() => t.classList.remove('show'), TOAST_MS);
}

function toggleSidebar() {
  $('sidebar').classList.toggle('open');
  $('sidebarBackdrop').classList.toggle('show');
}

function closeSidebarMobile() {
  if (window.innerWidth > NARROW_MAX_WIDTH) return;
  $('sidebar').classList.remove('open');
  $('sidebarBackdrop').classList.remove('show');
}

async function exportCSV() {
  let path;
  try {
    path = await DB.exportCsv();
  } catch (e) {
    showToast('Export failed');
    return;
  }
  showToast(path ? 'Saved: ' + path : 'Export cancelled');
}

function openProductPage() {
  DB.openUrl(PRODUCT_PAGE_URL).catch((e) => console.error('open_url failed:', e));
}

function emptyStateMarkup(message) {
  return (
    '<div class="empty-state"><div class="empty-state__icon">📦</div>' +
    `<div class="empty-state__text">${esc(message)}</div></div>`
  );
}

// ---------------------------------------------------------------------------
// Item list and filters

async function loadList() {
  try {
    items = (await DB.listItems()) || [];
  } catch (e) {
    console.error('list_items failed:', e);
    items = [];
  }
  renderList(filtered());
}

function filtered() {
  let list = items;
  if (currentFilter !== 'all') list = list.filter((it) => status(it) === currentFilter);
  const q = lower($('searchInput').value);
  if (q) list = list.filter((it) => matchesSearch(it, q));
  return list;
}

function filterList() {
  renderList(filtered());
}

function setFilter(f) {
  currentFilter = f;
  for (const tab of document.querySelectorAll('.status-tab')) {
    tab.classList.toggle('active', tab.dataset.filter === f);
  }
  renderList(filtered());
}

function renderList(list) {
  let low = 0;
  let out = 0;
  for (const it of items) {
    const st = status(it);
    if (st === 'low') low++;
    else if (st === 'out') out++;
  }
  $('cAll').textContent = items.length;
  $('cLow').textContent = low;
  $('cOut').textContent = out;

  const box = $('itemList');
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="empty-list">No items match.</div>';
    return;
  }
  mountVirtualList(box, box, list.length, (i) => itemRowMarkup(list[i]));
}

function itemRowMarkup(it) {
  const st = status(it);
  const badge = st === 'ok' ? 'qty-badge' : 'qty-badge ' + st;
  const sub = (it.sku ? esc(it.sku) : '—') + (it.category ? ' · ' + esc(it.category) : '');
  const value = money((Number(it.quantity) || 0) * (Number(it.unit_cost) || 0));
  return (
    `<div class="item${it.id === currentId ? ' active' : ''}" onclick="loadItem(${Number(it.id)})">` +
    `<div class="item-name"><span>${esc(it.name)}</span><span class="${badge}">${plain(it.quantity)}</span></div>` +
    `<div class="item-sub"><span>${sub}</span><span>${value}</span></div>` +
    '</div>'
  );
}

// ---------------------------------------------------------------------------
// Item editor

async function loadItem(id) {
  let it;
  try {
    it = await DB.getItem(id);
  } catch (e) {
    showToast('Could not open item');
    return;
  }
  currentId = id;
  renderList(filtered());
  renderForm(it || {});
  loadLog(id);
  closeSidebarMobile();
}

function newItem() {
  currentId = null;
  renderForm({ quantity: 0, low_stock: 0, unit_cost: 0, unit_price: 0 });
  closeSidebarMobile();
}

function statCard(figure, label, figureClass = '') {
  const cls = figureClass ? 'stat__n ' + figureClass : 'stat__n';
  return `<div class="stat"><div class="${cls}">${figure}</div><div class="stat__l">${label}</div></div>`;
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

const STATUS_WORD = { out: 'Out', low: 'Low', ok: 'OK' };

function renderForm(it) {
  onReport = false;
  const existing = currentId !== null;
  const q = Number(it.quantity) || 0;
  let html = '';

  if (existing) {
    const st = status(it);
    html +=
      '<div class="stat-row">' +
      statCard(plain(q), 'On hand') +
      statCard(money(q * (Number(it.unit_cost) || 0)), 'Stock value (cost)') +
      statCard(money(q * (Number(it.unit_price) || 0)), 'Retail value') +
      statCard(STATUS_WORD[st], 'Status', st === 'out' ? 'alert' : '') +
      '</div>';
  }

  html +=
    '<div class="form-card"><h3>Item Details</h3>' +
    '<div class="grid2" style="margin-bottom:14px">' +
    textField('Name', 'fName', it.name) +
    textField('SKU', 'fSku', it.sku) +
    textField('Category', 'fCat', it.category) +
    textField('Supplier', 'fSup', it.supplier) +
    '</div><div class="grid3">' +
    numberField('Quantity on hand', 'fQty', 'any', it.quantity) +
    numberField('Unit cost', 'fCost', '0.01', it.unit_cost) +
    numberField('Sell price', 'fPrice', '0.01', it.unit_price) +
    numberField('Low-stock alert at', 'fLow', 'any', it.low_stock) +
    '</div><div style="margin-top:14px"><label for="fNotes">Notes</label>' +
    `<textarea id="fNotes">${esc(it.notes)}</textarea></div></div>`;

  if (existing) {
    html +=
      '<div class="form-card"><h3>Quick stock adjustment</h3><div class="adjust">' +
      '<button class="btn btn-secondary" onclick="quickAdjust(1)">+ In</button>' +
      '<button class="btn btn-secondary" onclick="quickAdjust(-1)">− Out</button>' +
      '<input id="fAdjQty" type="number" step="any" min="0" placeholder="Qty" value="1">' +
      '<input id="fAdjReason" class="reason" type="text" placeholder="Reason (e.g. received shipment, sold 3)">' +
      '</div></div>' +
      '<div class="form-card"><h3>Recent movements</h3>' +
      '<div id="logBox" class="log-box">Loading…</div></div>';
  }

  html +=
    '<div class="form-actions"><button class="btn btn-primary" onclick="saveItem()">Save Item</button>' +
    (existing
      ? '<button class="btn btn-danger btn-sm form-actions__end" onclick="deleteItem(currentId)">Delete</button>'
      : '') +
    '</div>';

  $('mainArea').innerHTML = html;
}

function fieldNumber(id) {
  return Number($(id).value) || 0;
}

async function saveItem() {
  const item = {
    id: currentId ?? 0,
    name: $('fName').value,
    sku: $('fSku').value,
    category: $('fCat').value,
    supplier: $('fSup').value,
    quantity: fieldNumber('fQty'),
    unit_cost: fieldNumber('fCost'),
    unit_price: fieldNumber('fPrice'),
    low_stock: fieldNumber('fLow'),
    notes: $('fNotes').value,
  };
  if (!item.name.trim()) {
    showToast('Enter an item name');
    return;
  }
  let id;
  try {
    id = await DB.saveItem(item);
  } catch (e) {
    showToast(errorText(e) || 'Save failed');
    return;
  }
  currentId = id;
  showToast('Item saved');
  await loadList();
  await loadItem(id);
}

async function deleteItem(id) {
  if (!confirm('Delete this item?')) return;
  try {
    await DB.deleteItem(id);
  } catch (e) {
    showToast('Delete failed');
    return;
  }
  currentId = null;
  $('mainArea').innerHTML = emptyStateMarkup('Item deleted');
  await loadList();
  showToast('Deleted');
}

async function quickAdjust(sign) {
  const q = Math.abs(Number($('fAdjQty').value) || 0);
  if (!q) {
    showToast('Enter a quantity');
    return;
  }
  try {
    await DB.adjustStock(currentId, sign * q, $('fAdjReason').value);
  } catch (e) {
    showToast('Update failed');
    return;
  }
  showToast('Stock updated');
  await loadList();
  await loadItem(currentId);
}

// The box is taken before the request goes out: if the editor is redrawn
// meanwhile, a late answer lands in the detached old box and never shows in
// another item's editor.
async function loadLog(id) {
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

// ---------------------------------------------------------------------------
// Inventory report

// Category keys that are canonical whole numbers come first, in numeric
// order; compared as digit strings so that no key is too long to order.
const WHOLE_NUMBER = /^(0|[1-9][0-9]*)$/;

function compareWholeNumberKeys(a, b) {
  if (a.length !== b.length) return a.length - b.length;
  return a < b ? -1 : a > b ? 1 : 0;
}

function categoryOrder(groups) {
  const whole = [];
  const others = [];
  for (const g of groups) (WHOLE_NUMBER.test(g.key) ? whole : others).push(g);
  whole.sort((a, b) => compareWholeNumberKeys(a.key, b.key));
  return whole.concat(others).sort((a, b) => b.cost - a.cost);
}

function showReport() {
  onReport = true;
  currentId = null;
  renderList(filtered());
  closeSidebarMobile();

  let cost = 0;
  let retail = 0;
  let units = 0;
  const outs = [];
  const lows = [];
  const groups = new Map();
  for (const it of items) {
    const q = Number(it.quantity) || 0;
    const c = q * (Number(it.unit_cost) || 0);
    const r = q * (Number(it.unit_price) || 0);
    cost += c;
    retail += r;
    units += q;
    const st = status(it);
    if (st === 'low') lows.push(it);
    else if (st === 'out') outs.push(it);
    const key = (it.category ?? '').toString().trim() || 'Uncategorized';
    let g = groups.get(key);
    if (!g) {
      g = { key, count: 0, units: 0, cost: 0, retail: 0 };
      groups.set(key, g);
    }
    g.count++;
    g.units += q;
    g.cost += c;
    g.retail += r;
  }
  const low = lows.length;
  const out = outs.length;
  const reorder = outs.concat(lows);

  let html =
    '<div class="report-head"><div class="report-title">Inventory report</div>' +
    '<div class="report-actions">' +
    '<button class="btn btn-secondary btn-sm" onclick="openReceiveModal()">Receive stock</button>' +
    '<button class="btn btn-secondary btn-sm" onclick="exportCSV()">Export CSV</button>' +
    '</div></div>' +
    '<div class="stat-row">' +
    statCard(money(cost), 'Stock value (cost)') +
    statCard(money(retail), 'Retail value') +
    statCard(money(retail - cost), 'Potential profit') +
    statCard(String(items.length), 'Products') +
    '</div>' +
    '<div class="stat-row" style="grid-template-columns:repeat(3,1fr)">' +
    statCard(num(units), 'Units on hand') +
    statCard(String(low), 'Low stock') +
    statCard(String(out), 'Out of stock', out > 0 ? 'alert' : '') +
    '</div>';

  html += '<div class="form-card"><h3>Value by category</h3>';
  if (items.length) {
    html +=
      '<table class="cat-table"><thead><tr>' +
      '<th>Category</th><th class="c">Items</th><th class="c">Units</th>' +
      '<th class="r">Cost value</th><th class="r">Retail value</th></tr></thead><tbody>';
    for (const g of categoryOrder(groups.values())) {
      html +=
        `<tr><td class="cat-table__key">${esc(g.key)}</td><td class="c muted">${g.count}</td>` +
        `<td class="c muted">${num(g.units)}</td><td class="r">${money(g.cost)}</td>` +
        `<td class="r">${money(g.retail)}</td></tr>`;
    }
    html += '</tbody></table>';
  } else {
    html += '<div class="report-empty">No items yet.</div>';
  }
  html += '</div>';

  html += `<div class="form-card"><h3>Needs reordering (${reorder.length})</h3>`;
  html += reorder.length
    ? '<div id="reorderList"></div>'
    : '<div class="well-stocked">✓ Everything is well stocked.</div>';
  html += '</div>';

  const main = $('mainArea');
  main.innerHTML = html;
  if (reorder.length) {
    mountVirtualList(main, $('reorderList'), reorder.length, (i) => reorderRowMarkup(reorder[i]));
  }
}

function reorderRowMarkup(it) {
  const st = status(it);
  const supplier = it.supplier ? ` <span class="reorder-supplier">· ${esc(it.supplier)}</span>` : '';
  return (
    `<div class="log-row reorder-row" onclick="loadItem(${Number(it.id)})">` +
    `<span class="reorder-name">${esc(it.name)}${supplier}</span>` +
    `<span class="reorder-state ${st}">${STATUS_WORD[st]} · ${num(it.quantity)} on hand</span>` +
    '</div>'
  );
}

// ---------------------------------------------------------------------------
// Receive stock dialog

// Opened before the list is drawn, so that the list is laid out and sized
// at once; both happen before the next paint, so nobody sees the order.
function openReceiveModal() {
  recvDraft = new Map();
  $('recvRef').value = '';
  $('recvSearch').value = '';
  $('receiveModal').classList.add('open');
  renderReceiveList();
}

function closeReceiveModal() {
  $('receiveModal').classList.remove('open');
}

function renderReceiveList() {
  const box = $('recvList');
  if (!items.length) {
    unmountVirtualList(box);
    box.innerHTML =
      '<div class="recv-empty">No products yet — add one first, then receive stock.</div>';
    return;
  }
  const q = lower($('recvSearch').value);
  const list = q ? items.filter((it) => matchesSearch(it, q)) : items;
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="recv-empty">No items match.</div>';
    return;
  }
  mountVirtualList(box, box, list.length, (i) => receiveRowMarkup(list[i]));
}

function receiveRowMarkup(it) {
  const id = Number(it.id);
  const draft = recvDraft.get(id);
  const sku = it.sku ? ' · ' + esc(it.sku) : '';
  return (
    '<div class="recv-row"><div class="recv-row__info">' +
    `<div class="recv-row__name">${esc(it.name)}</div>` +
    `<div class="recv-row__meta">On hand: ${num(it.quantity)}${sku}</div></div>` +
    '<input type="number" step="any" min="0" placeholder="Qty" ' +
    `value="${esc(draft ? draft.qty : '')}" oninput="setDraft(${id}, 'qty', this.value)">` +
    '<input type="number" step="0.01" min="0" placeholder="Cost" title="New unit cost (optional)" ' +
    `value="${esc(draft ? draft.cost : '')}" oninput="setDraft(${id}, 'cost', this.value)">` +
    '</div>'
  );
}

function setDraft(id, field, text) {
  let entry = recvDraft.get(id);
  if (!entry) {
    entry = { qty: '', cost: '' };
    recvDraft.set(id, entry);
  }
  entry[field] = text;
}

async function submitReceive() {
  const lines = [];
  const ids = [...recvDraft.keys()].sort((a, b) => a - b);
  for (const id of ids) {
    const entry = recvDraft.get(id);
    const qty = readNumber(entry.qty);
    if (!(qty > 0)) continue;
    const line = { id, qty };
    const cost = readNumber(entry.cost);
    if (!Number.isNaN(cost)) line.cost = cost;
    lines.push(line);
  }
  if (!lines.length) {
    showToast('Enter a quantity for at least one item');
    return;
  }
  let n;
  try {
    n = await DB.receiveStock(lines, $('recvRef').value);
  } catch (e) {
    showToast('Receive failed');
    return;
  }
  closeReceiveModal();
  showToast(`Received stock for ${n} item${n === 1 ? '' : 's'}`);
  await loadList();
  if (onReport) showReport();
  else if (currentId !== null) await loadItem(currentId);
}

// ---------------------------------------------------------------------------
// Business dialog and logo

function prefillBiz() {
  $('bizName').value = bizData.name || '';
  $('bizEmail').value = bizData.email || '';
  $('bizCurrency').value = bizData.currency || 'USD';
  renderLogo();
}

// The logo's data URL is set through the DOM so that no stored text ever
// becomes markup.
function renderLogo() {
  const box = $('logoImg');
  const remove = $('removeLogoBtn');
  if (bizData.logo) {
    const img = document.createElement('img');
    img.src = bizData.logo;
    img.alt = 'Logo';
    box.replaceChildren(img);
    remove.hidden = false;
  } else {
    const none = document.createElement('span');
    none.className = 'logo-preview__none';
    none.textContent = 'No logo';
    box.replaceChildren(none);
    remove.hidden = true;
  }
}

function uploadLogo(e) {
  const input = e.target;
  const file = input.files && input.files[0];
  if (!file) return;
  // Cleared so that choosing the same file again still fires a change.
  input.value = '';
  if (file.size > MAX_LOGO_BYTES) {
    alert('Image too large — keep it under 2MB');
    return;
  }
  const reader = new FileReader();
  reader.onload = async () => {
    const url = reader.result;
    try {
      await DB.saveLogo(url);
    } catch (err) {
      alert('Upload failed');
      return;
    }
    bizData.logo = url;
    renderLogo();
    showToast('Logo uploaded');
  };
  reader.onerror = () => alert('Upload failed');
  reader.readAsDataURL(file);
}

async function removeLogo() {
  if (!confirm('Remove logo?')) return;
  try {
    await DB.removeLogo();
  } catch (e) {
    // The stored logo is still there, so the preview keeps showing it.
    console.error('remove_logo failed:', e);
    showToast('Could not remove logo');
    return;
  }
  bizData.logo = '';
  renderLogo();
}

function openBizModal() {
  $('bizModal').classList.add('open');
}

function closeBizModal() {
  $('bizModal').classList.remove('open');
}

async function saveBiz() {
  const business = {
    name: $('bizName').value,
    email: $('bizEmail').value,
    currency: $('bizCurrency').value,
  };
  try {
    await DB.saveBusiness(business);
  } catch (e) {
    showToast('Save failed');
    return;
  }
  Object.assign(bizData, business);
  closeBizModal();
  showToast('Saved');
  renderList(filtered());
}

init();

// The "Movements" view: every movement of every item, newest first, in a
// virtual list fetched a page at a time; filters by period, text and
// direction; the filtered totals above; export; and "Reverse…" per movement.

import { cur, state } from '../state.js';
import { esc, money, num, ownReasonWords, plain, reasonText } from '../rules/format.js';
import { dayRange, localTime, periodRange, periods, reversalMarkup, reverseQuestion } from '../rules/journal-period.js';
import { t, tc, tn } from '../rules/i18n.js';
import { $, attempt, closeSidebarMobile, showToast, statCard } from '../ui/ui.js';
import { mountVirtualList } from '../ui/virtual-list.js';
import { filtered, renderList } from './item-list.js';
import { commit } from './refresh.js';
import { mayLeaveView, showView } from '../ui/current-view.js';

const PAGE = 200;

let view = null; // { filter, count, pages: Map(page -> rows), asked: Set(page) }

function readFilter() {
  const period = $('jPeriod').value;
  const custom = period === 'range';
  $('jFrom').hidden = !custom;
  $('jTo').hidden = !custom;
  const range = custom ? dayRange($('jFrom').value, $('jTo').value) : periodRange(period, new Date());
  const filter = { direction: $('jDirection').value };
  if (range.from) filter.from = range.from;
  if (range.to) filter.to = range.to;
  const text = $('jText').value.trim();
  if (text) filter.text = text;
  const words = ownReasonWords(text);
  if (words.length) filter.reason_words = words;
  return filter;
}

function rowMarkup(row) {
  if (!row) return '<div class="journal-row journal-row--loading">…</div>';
  const change = Number(row.change) || 0;
  const shown = (change > 0 ? '+' : '') + plain(change, state.language);
  const link = reversalMarkup(row, 'reverseMovement');
  return (
    `<div class="journal-row" data-id="${row.id}"><span class="muted">#${row.id}</span>` +
    `<span>${esc(localTime(row.created_at, state.language))}</span><span class="journal-row__item">${esc(row.name)} ` +
    `<span class="muted">${esc(row.sku)}</span></span>` +
    `<span class="${change >= 0 ? 'pos' : 'neg'}">${shown}</span>` +
    `<span class="journal-row__reason">${esc(reasonText(row.reason))}</span>${link}</div>`
  );
}

function rowAt(i) {
  const page = Math.floor(i / PAGE);
  const rows = view.pages.get(page);
  if (!rows) fetchPage(page);
  return rows ? rows[i - page * PAGE] : null;
}

async function fetchPage(page) {
  if (view.asked.has(page)) return;
  view.asked.add(page);
  const mine = view;
  let got;
  try {
    got = await DB.listMovements({ ...mine.filter, offset: page * PAGE, limit: PAGE });
  } catch (e) {
    showToast(t('Could not read the movements'));
    return;
  }
  if (view !== mine) return;
  view.pages.set(page, got.rows);
  drawList();
}

function drawList() {
  const host = $('journalList');
  if (!host) return;
  if (!view.count) {
    host.innerHTML = `<div class="report-empty">${esc(t('No movements.'))}</div>`;
    return;
  }
  mountVirtualList($('journalScroll'), host, view.count, (i) => rowMarkup(rowAt(i)));
}

function drawTotals(got) {
  const m = (v) => money(v, cur(), state.language);
  $('journalTotals').innerHTML =
    statCard(num(got.units_in, state.language), t('Units in')) +
    statCard(num(got.units_out, state.language), t('Units out')) +
    statCard(m(got.value_in), t('Value in')) +
    statCard(m(got.value_out), t('Value out'));
  $('journalCount').textContent = tn('{n} movement', '{n} movements', got.count, { n: num(got.count, state.language) });
}

export async function refreshJournal() {
  if (!$('journalList')) return;
  const filter = readFilter();
  const mine = { filter, count: 0, pages: new Map(), asked: new Set([0]) };
  view = mine;
  const got = await attempt(() => DB.listMovements({ ...filter, offset: 0, limit: PAGE }), (text) => text || t('Could not read the movements'));
  if (!got || view !== mine) return;
  mine.count = got.value.count;
  mine.pages.set(0, got.value.rows);
  drawTotals(got.value);
  drawList();
}

export function showJournal() {
  if (!mayLeaveView()) return;
  showView('journal', { redraw: redrawJournal });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();
  drawFrame();
  refreshJournal();
}

// The language the view's frame (title, filters) was drawn in.
let frameLanguage = null;

// After a write, the rows again; after a change of language the frame too,
// keeping the filters as they were set.
function redrawJournal() {
  if (frameLanguage !== state.language) {
    const ids = ['jPeriod', 'jFrom', 'jTo', 'jText', 'jDirection'];
    const kept = ids.map((id) => [id, $(id) ? $(id).value : null, $(id) ? $(id).hidden : null]);
    drawFrame();
    for (const [id, value, hidden] of kept) {
      if (value === null) continue;
      $(id).value = value;
      $(id).hidden = hidden;
    }
  }
  return refreshJournal();
}

function drawFrame() {
  frameLanguage = state.language;
  const options = periods().map(([key, label]) => `<option value="${key}">${esc(label)}</option>`).join('');
  const movements = esc(t('Movements'));
  $('mainArea').innerHTML =
    `<div class="report-head"><div class="report-title">${movements}</div>` +
    '<div class="report-actions"><span id="journalCount" class="muted"></span>' +
    `<button class="btn btn-secondary btn-sm" data-action="exportMovements">${esc(t('Export'))}</button></div></div>` +
    '<div class="journal-filters">' +
    `<select id="jPeriod" data-change="filterJournal" aria-label="${esc(t('Period'))}">${options}</select>` +
    // TRANSLATORS: the first and the last day of a period.
    `<input id="jFrom" type="date" data-change="filterJournal" aria-label="${esc(tc('first day', 'From'))}" hidden>` +
    `<input id="jTo" type="date" data-change="filterJournal" aria-label="${esc(tc('last day', 'To'))}" hidden>` +
    `<input id="jText" type="search" data-input="filterJournal" placeholder="${esc(t('Item, SKU or reason'))}" aria-label="${esc(t('Search movements'))}">` +
    `<select id="jDirection" data-change="filterJournal" aria-label="${esc(t('Direction'))}">` +
    `<option value="all">${esc(t('In and out'))}</option><option value="in">${esc(tc('direction', 'In'))}</option>` +
    `<option value="out">${esc(tc('direction', 'Out'))}</option></select>` +
    '</div>' +
    '<div id="journalTotals" class="stat-row"></div>' +
    `<div id="journalScroll" class="journal-scroll"><div id="journalList" class="journal-list" role="list" aria-label="${movements}"></div></div>`;
}

let typing = null;
function filterJournal(el) {
  clearTimeout(typing);
  typing = setTimeout(refreshJournal, el.id === 'jText' ? 200 : 0);
}

async function reverseMovement(el) {
  const id = Number(el.dataset.id);
  const row = [...view.pages.values()].flat().find((r) => r.id === id);
  if (!row) return;
  if (!confirm(reverseQuestion(row, (v) => money(v, cur(), state.language)))) return;
  await commit(() => DB.reverseMovement(id), {
    reload: true,
    failed: (text) => text || t('Reverse failed'),
    toast: t('Reversed #{id}', { id }),
  });
}

async function exportMovements() {
  if (!view) return;
  const got = await attempt(() => DB.exportMovementsCsv(view.filter), (text) => text || t('Export failed'));
  if (got && got.value) showToast(t('Exported to {path}', { path: got.value }));
}

export const actions = {
  showJournal: () => showJournal(),
  filterJournal,
  reverseMovement,
  exportMovements,
};

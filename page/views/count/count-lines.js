// Drawing the stock count's lists: the counted lines with their
// differences, the totals, and the items not counted yet. A scan comes
// every few tens of milliseconds, so what a scan changes is drawn alone.

import { cur, state } from '../../state.js';
import { esc, money, plain } from '../../rules/format.js';
import { $, fieldNumber, statCard } from '../../ui/ui.js';
import { dateLocale } from '../../rules/region.js';
import { mountVirtualList, moveRowToTop, unmountVirtualList } from '../../ui/virtual-list.js';
import {
  addedText,
  categoriesOf,
  countTotals,
  difference,
  movedSince,
  movedSinceText,
  notCounted,
} from '../../rules/count-rules.js';
import { categoryKey } from '../../rules/report-summary.js';
import { count } from './count-session.js';
import { drawCountReport } from './count-report.js';
import { t } from '../../rules/i18n.js';

// The category of the items that have none, as the report names it: the
// value compared stays, the words shown are the language's.
const NO_CATEGORY = categoryKey({});

// Rows drawn beyond the view of each list: the counted lines are drawn
// again at every scan.
const OVERSCAN = 6;

export function countShown() {
  return $('countView') !== null;
}

export function drawAll() {
  const { byId: items } = count.lookups();
  $('countStarted').textContent = count.started ? t('Started {time}', { time: localTime(count.started) }) : '';
  const select = $('countCategory');
  const chosen = select.value;
  select.innerHTML =
    `<option value="">${t('All categories')}</option>` +
    categoriesOf(state.items)
      .map((c) => `<option value="${esc(c)}">${esc(c === NO_CATEGORY ? t('Uncategorized') : c)}</option>`)
      .join('');
  select.value = chosen;
  if (select.value !== chosen) select.value = '';
  drawCountReport();
  drawLines(items);
  drawRest();
  drawTotals(items);
}

// The store's UTC time ("YYYY-MM-DD HH:MM:SS") in the computer's own time.
function localTime(utc) {
  const at = new Date(String(utc).replace(' ', 'T') + 'Z');
  if (Number.isNaN(at.getTime())) return utc;
  return at.toLocaleString(dateLocale(state.language), { dateStyle: 'medium', timeStyle: 'short' });
}

function drawLines(items) {
  const box = $('countLines');
  $('countLinesTitle').textContent = t('Counted ({n})', { n: count.order.length });
  if (!count.order.length) {
    unmountVirtualList(box);
    box.innerHTML = `<div class="count-empty">${t('Nothing counted yet. Scan an item to count it.')}</div>`;
    return;
  }
  // The scanned line is on top: show the top.
  if (box.scrollTop) box.scrollTop = 0;
  const order = count.order;
  mountVirtualList(box, box, order.length, (i) => lineMarkup(order[i], items.get(order[i])), OVERSCAN);
}

function diffMarkup(diff) {
  if (diff === null) return '<span class="count-row__num count-diff">—</span>';
  const cls = diff > 0 ? ' pos' : diff < 0 ? ' neg' : '';
  return `<span class="count-row__num count-diff${cls}">${diff > 0 ? '+' : ''}${plain(diff, state.language)}</span>`;
}

function lineMarkup(id, it) {
  const counted = count.counted.get(id);
  const at = count.onHandAt.get(id);
  const isHit = id === count.hitId;
  const hit = isHit ? ' count-row--hit' : '';
  const name = it ? esc(it.name) : t('Item no longer exists');
  const moved = movedSinceText(movedSince(it, at), state.language);
  const meta = it
    ? (it.sku ? esc(it.sku) : '—') + (moved ? ` · <span class="count-row__moved">${moved}</span>` : '')
    : t('skipped when the count is applied');
  return (
    `<div class="count-row${hit}${it ? '' : ' count-row--gone'}" data-line="${id}">` +
    `<div class="count-row__info"><div class="count-row__name">${name}</div>` +
    `<div class="count-row__meta">${meta}</div>` +
    `<span class="count-row__added">${isHit ? addedText(count.hitAdded) : ''}</span></div>` +
    `<span class="count-row__num">${it ? plain(it.quantity, state.language) : '—'}</span>` +
    `<input class="count-row__counted" type="text" inputmode="decimal" value="${fieldNumber(counted)}" ` +
    `aria-label="${t('Counted of {name}', { name })}" data-input="setCountLine" data-change="countLineDone" data-id="${id}">` +
    diffMarkup(difference(counted, it, at)) +
    `<span class="count-row__end"><button class="btn btn-danger btn-sm" data-action="removeCountLine" ` +
    `data-id="${id}" aria-label="${t('Remove {name} from the count', { name })}">✕</button></span>` +
    '</div>'
  );
}

export function drawRest() {
  const box = $('countRest');
  const list = notCounted(state.items, count.counted, $('countCategory').value);
  $('countRestTitle').textContent = t('Not counted yet ({n})', { n: list.length });
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = `<div class="count-empty">${t('Every item here has been counted.')}</div>`;
    return;
  }
  mountVirtualList(box, box, list.length, (i) => restMarkup(list[i]), OVERSCAN);
}

function restMarkup(it) {
  const id = Number(it.id);
  const name = esc(it.name);
  const meta = (it.sku ? esc(it.sku) : '—') + (it.category ? ' · ' + esc(it.category) : '');
  return (
    '<div class="count-row">' +
    `<div class="count-row__info"><div class="count-row__name">${name}</div>` +
    `<div class="count-row__meta">${meta}</div></div>` +
    `<span class="count-row__num">${plain(it.quantity, state.language)}</span>` +
    `<span class="count-row__end"><button class="btn btn-secondary btn-sm" data-action="addCountLine" ` +
    `data-id="${id}" aria-label="${t('Add {name} to the count', { name })}">${t('Add')}</button></span>` +
    '</div>'
  );
}

// The cards are made once; a scan changes only the figures that changed.
export function drawTotals() {
  const totals = countTotals(count.counted, count.lookups().byId, count.onHandAt);
  const box = $('countTotals');
  const figures = [String(totals.lines), String(totals.differing), money(totals.value, cur(), state.language)];
  if (!box.firstElementChild) {
    box.innerHTML =
      statCard(esc(figures[0]), t('Lines counted')) +
      statCard(esc(figures[1]), t('Lines with a difference')) +
      statCard(esc(figures[2]), t('Difference at cost'));
    return;
  }
  box.querySelectorAll('.stat__n').forEach((el, i) => {
    if (el.textContent !== figures[i]) el.textContent = figures[i];
  });
}

// Draws the line of id, just scanned to value, at the top of the counted
// lines; from is the place it had (the old number of lines for a new one)
// and again tells that it was the top line already. Only what changed is
// drawn when the list shows its top; else the whole list.
export function drawScannedLine(id, value, from, again) {
  const { byId: items } = count.lookups();
  const box = $('countLines');
  if (box.scrollTop) {
    drawLines(items);
  } else if (again) {
    // Already the top line: only its figures change.
    if (!drawLineFigures(id, value)) drawLines(items);
  } else {
    // Only the moved line is drawn anew; the other drawn lines stay.
    const order = count.order;
    const moved = moveRowToTop(box, from, order.length, (i) =>
      lineMarkup(order[i], items.get(order[i])),
    );
    if (moved) {
      for (const row of box.querySelectorAll('.count-row--hit')) {
        if (row.dataset.line === String(id)) continue;
        row.classList.remove('count-row--hit');
        row.querySelector('.count-row__added').textContent = '';
      }
      $('countLinesTitle').textContent = t('Counted ({n})', { n: order.length });
    } else {
      drawLines(items);
    }
  }
  drawTotals();
}

// Writes a drawn line's counted value and difference; false when the line
// is not drawn.
export function drawLineFigures(id, value) {
  const row = document.querySelector(`#countLines .count-row[data-line="${id}"]`);
  if (!row) return false;
  const field = row.querySelector('input');
  if (document.activeElement !== field) field.value = fieldNumber(value);
  const added = row.querySelector('.count-row__added');
  const words = id === count.hitId ? addedText(count.hitAdded) : '';
  if (added.textContent !== words) added.textContent = words;
  row.querySelector('.count-diff').outerHTML = diffMarkup(
    difference(value, count.lookups().byId.get(id), count.onHandAt.get(id)),
  );
  return true;
}

// The list of the rest, which loses a newly counted item, is drawn after
// the frame with the scanned line is painted, once for a burst of scans.
export function drawRestLater() {
  count.drawAfterPaint(() => countShown() && drawRest());
}

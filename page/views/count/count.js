// The stock count view in the main area: its frame, the scan field that
// keeps the focus, and what the controls in it do. The draft and its writes
// are owned by count-session.js, the lists in count-lines.js, scanning in
// count-scan.js, applying and discarding in count-apply.js.

import { state } from '../../state.js';
import { $, closeSidebarMobile, typedNumber } from '../../ui/ui.js';
import { unmountVirtualList } from '../../ui/virtual-list.js';
import { filtered, renderList } from '../item-list.js';
import { mayLeaveView, showView } from '../../ui/current-view.js';
import { count } from './count-session.js';
import { countShown, drawAll, drawLineFigures, drawRest, drawTotals } from './count-lines.js';
import {
  dismissUnknownCode,
  giveCodeToItem,
  newItemWithSku,
  offerItemsWithoutSku,
  attachCountCode,
  pickCountItem,
  enterScan,
  offerCode,
  scanPending,
} from './count-scan.js';
import { applyCount, discardCount } from './count-apply.js';
import { t, tn } from '../../rules/i18n.js';
import { drawCountReport, actions as reportActions } from './count-report.js';
import { onLanguage } from '../../ui/interface-language.js';

// The language the view's frame was drawn in.
let frameLanguage = null;

// Draws the view again from the item list as last loaded, when it is shown
// (after a whole store's change, the draft has been read again already:
// readCountDraft). After a change of language the frame is drawn anew in
// the new one.
function redrawCount() {
  if (!countShown() || !count.loaded) return;
  if (frameLanguage !== state.language) redrawFrame();
  drawAll();
  drawCountMark();
}

// The frame in the interface's language, keeping what was typed into its
// fields and the unknown codes still offered.
function redrawFrame() {
  const scanned = $('countScan').value;
  const reference = $('countRef').value;
  const codes = [...$('countUnknown').children].map((row) => row.dataset.code);
  drawFrame();
  $('countScan').value = scanned;
  $('countRef').value = reference;
  for (const code of codes.reverse()) offerCode(code);
}

// The top bar's mark of an open count: the number of lines counted beside
// the Count button ("Count 21 lines"), hidden while no count is open.
function drawCountMark() {
  const mark = $('countMark');
  const n = count.counted.size;
  const text = count.isOpen() ? tn('{n} line', '{n} lines', n) : '';
  const title = text && tn('A count is open: {n} line counted', 'A count is open: {n} lines counted', n);
  if (mark.textContent === text && mark.title === title) return;
  mark.textContent = text;
  mark.title = title;
  mark.hidden = !text;
}

// Whenever the count changes: the mark, and the last count's report goes
// out of sight once a new count has begun.
function countChanged() {
  drawCountMark();
  if (countShown() && count.isOpen() && $('countReport').firstChild) drawCountReport();
}

// The mark is in the top bar, outside every view: a new language redraws it
// whichever view is shown.
onLanguage(drawCountMark);

// Reads the store's draft: at the start, and after an import, a restore or
// another process's write, whichever view is shown, since the store's draft
// may be another one now. The mark shows it, and keeps in step with every
// line counted, changed, removed, applied or discarded.
export async function readCountDraft() {
  count.changed = countChanged;
  await count.read();
}

export async function showCount() {
  showView('count', { redraw: redrawCount });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();
  drawFrame();
  if (!(await count.open(() => countShown() && drawAll()))) return;
  if (!countShown()) return;
  drawAll();
  scanPending();
}

function drawFrame() {
  frameLanguage = state.language;
  unmountVirtualList($('mainArea'));
  $('mainArea').innerHTML =
    '<div id="countView" class="count-view">' +
    `<div class="report-head"><div><div class="report-title">${t('Stock count')}</div>` +
    '<div id="countStarted" class="count-started"></div></div>' +
    '<div class="report-actions">' +
    `<button class="btn btn-secondary btn-sm" data-action="discardCount">${t('Discard count')}</button>` +
    `<button class="btn btn-primary btn-sm" data-action="applyCount">${t('Apply count')}</button>` +
    '</div></div>' +
    '<div id="countReport"></div>' +
    // TRANSLATORS: the heading over the count's scan field
    `<div class="form-card"><h2>${t('Scan')}</h2><div class="count-scan">` +
    '<input id="countScan" type="text" autocomplete="off" spellcheck="false" ' +
    `placeholder="${t('Scan a barcode or type a SKU, then Enter')}" aria-label="${t('Scan or type a code')}">` +
    `<input id="countRef" type="text" placeholder="${t('Reference (optional)')}" ` +
    `aria-label="${t('Count reference (optional)')}">` +
    '</div><div id="countMessage" class="count-message" role="status"></div>' +
    '<div id="countChoices" class="count-choices"></div>' +
    '<div id="countUnknown" class="count-unknown"></div></div>' +
    '<div id="countTotals" class="stat-row stat-row--three"></div>' +
    `<div class="form-card"><h2 id="countLinesTitle">${t('Counted')}</h2>` +
    '<div class="count-row count-row--head" aria-hidden="true">' +
    `<span class="count-row__info">${t('Item')}</span>` +
    `<span class="count-row__num">${t('On hand')}</span><span class="count-row__counted">${t('Counted')}</span>` +
    `<span class="count-row__num count-diff">${t('Difference')}</span><span class="count-row__end"></span></div>` +
    `<div id="countLines" class="count-list"><div class="count-empty">${t('Loading…')}</div></div></div>` +
    `<div class="form-card"><div class="count-rest-head"><h2 id="countRestTitle">${t('Not counted yet')}</h2>` +
    `<select id="countCategory" data-change="filterNotCounted" aria-label="${t('Category')}"></select></div>` +
    '<div id="countRest" class="count-list"></div></div>' +
    '</div>';
  const view = $('countView');
  // A scanner types into whatever has the focus, so the scan field takes it
  // back from anything in the view that is not a control of its own.
  view.addEventListener('click', (e) => {
    if (!(e.target instanceof Element) || e.target.closest('input, select, button, [data-action]')) return;
    $('countScan').focus();
  });
  $('countScan').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    enterScan();
  });
  // Down from the scan field: into the items offered to pick from, else
  // into the count of the line on top (the one just scanned) to type it.
  $('countScan').addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowDown' || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const target =
      $('countChoices').querySelector('.count-choice') || $('countLines').querySelector('.count-row input');
    if (!target) return;
    e.preventDefault();
    target.focus();
    if (target.select) target.select();
  });
  // Down and Up go through the items offered; Up from the first, or Escape,
  // goes back to scanning.
  $('countChoices').addEventListener('keydown', (e) => {
    if (!(e.target instanceof Element) || !e.target.matches('.count-choice')) return;
    const choices = [...$('countChoices').querySelectorAll('.count-choice')];
    const at = choices.indexOf(e.target);
    let next = null;
    if (e.key === 'ArrowDown') next = choices[Math.min(at + 1, choices.length - 1)];
    else if (e.key === 'ArrowUp') next = at > 0 ? choices[at - 1] : $('countScan');
    else return;
    e.preventDefault();
    next.focus();
  });
  // Enter in a counted value is done with it: back to scanning.
  $('countLines').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target.matches('input')) {
      e.preventDefault();
      $('countScan').focus();
    }
  });
  $('countScan').focus();
}

// Typing a number sets the count; anything else waits for a number. The
// count is saved as it is typed, so a text that turns out to be no number
// ("3.5" in German passes through "3") puts the line back to what it held
// before this typing in the field began (until the field is left): nothing
// of a refused text is kept.
function setCountLine(el) {
  const id = Number(el.dataset.id);
  if (el.dataset.before === undefined) el.dataset.before = String(count.counted.get(id));
  const value = typedNumber(el.value);
  if (!(value >= 0)) {
    el.setAttribute('aria-invalid', 'true');
    const before = Number(el.dataset.before);
    if (count.counted.has(id) && count.counted.get(id) !== before) {
      count.setLine(id, before, { toTop: false });
      drawLineFigures(id, before);
      drawTotals();
    }
    return;
  }
  el.removeAttribute('aria-invalid');
  count.setLine(id, value, { toTop: false });
  drawLineFigures(id, value);
  drawTotals();
}

function removeCountLine(id) {
  count.removeLine(id);
  drawAll();
  $('countScan').focus();
}

// An item found on no shelf is counted from the list of the rest: it starts
// at 0 and its value is ready to type over.
function addCountLine(id) {
  count.hitId = id;
  count.hitAdded = 0;
  if (!count.counted.has(id)) count.setLine(id, 0);
  drawAll();
  const field = document.querySelector(`#countLines input[data-id="${id}"]`);
  if (field) {
    field.focus();
    field.select();
  }
}

export const actions = {
  showCount: () => mayLeaveView() && showCount(),
  pickCountItem: (el) => pickCountItem(Number(el.dataset.id)),
  offerItemsWithoutSku: (el) => offerItemsWithoutSku(el.dataset.code),
  attachCountCode: (el) => attachCountCode(el.dataset.code),
  giveCodeToItem: (el) => giveCodeToItem(Number(el.dataset.id), el.dataset.code),
  newItemWithSku: (el) => mayLeaveView() && newItemWithSku(el.dataset.code),
  dismissUnknownCode: (el) => dismissUnknownCode(el.dataset.code),
  setCountLine,
  // Leaving the field ends its typing: the next begins from what it then holds.
  countLineDone: (el) => delete el.dataset.before,
  removeCountLine: (el) => removeCountLine(Number(el.dataset.id)),
  addCountLine: (el) => addCountLine(Number(el.dataset.id)),
  filterNotCounted: () => {
    drawRest();
    $('countScan').focus();
  },
  applyCount,
  discardCount,
  ...reportActions,
};

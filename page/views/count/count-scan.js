// Scanning in the stock count: what Enter in the scan field does with the
// code, the items offered when a text matches names, and the message under
// the field. A scanner types a code and Enter every few tens of
// milliseconds; each scan is counted at once, in order. A code that is no
// SKU in the list is asked of the store (a maker's barcode, a case's code
// counting its pack), and the scans behind it wait for its answer.

import { state } from '../../state.js';
import { esc, plain } from '../../rules/format.js';
import { $, attempt, showToast } from '../../ui/ui.js';
import { loadList } from '../item-list.js';
import { ask } from '../../ui/current-view.js';
import { lookUpCode, lookUpSku } from '../../rules/count-rules.js';
import { count } from './count-session.js';
import { countShown, drawRestLater, drawScannedLine } from './count-lines.js';
import { warningTone } from '../../ui/warning-tone.js';
import { t, tn } from '../../rules/i18n.js';

// Shown to pick from when a scan matches names; more is a sign to type more.
const MAX_CHOICES = 30;

// Enter in the scan field with text: counted now, or once the draft is read.
function scanEntered(text) {
  if (count.scanNowOrLater(text)) scan(text);
}

// Enter in the scan field, typed there or given to it: the text it holds is
// scanned and the field is ready for the next.
export function enterScan() {
  const field = $('countScan');
  const text = field.value;
  field.value = '';
  scanEntered(text);
}

// The draft has been read: the scans that waited for it, in order.
export function scanPending() {
  for (const text of count.takeScans()) scan(text);
}

// Each leaves the page alone when nothing changes: a scan comes every few
// tens of milliseconds and every change costs a repaint.
export function say(text, warn) {
  const box = $('countMessage');
  if (box.textContent !== text) box.textContent = text;
  box.classList.toggle('count-message--warn', Boolean(warn));
}

export function clearChoices() {
  const box = $('countChoices');
  if (box.firstChild) box.replaceChildren();
}

export function scan(text) {
  if (!countShown()) return;
  count.answers.push(find(text));
}

// What a scan of text finds: at once for a SKU in the list, else once the
// store has said whose barcode it is.
function find(text) {
  const bySku = lookUpSku(count.lookups().index, text);
  if (bySku) return { text, found: bySku };
  return DB.findCode(String(text).trim())
    .catch(() => null)
    .then((code) => ({ text, found: lookUpCode(code, count.lookups().byId, state.items, text) }));
}

// A scan's finding, in the order the scans came.
count.answered = ({ text, found }) => {
  if (!countShown()) return;
  clearChoices();
  if (found.kind === 'empty') {
    say('');
    return;
  }
  if (found.kind === 'item') {
    say('');
    countMore(Number(found.item.id), found.pack);
    return;
  }
  // The code is left in the field, selected, so the next scan types over
  // it; not when the keys of a later scan are already coming into it.
  const field = $('countScan');
  if (!field.value) {
    field.value = String(text).trim();
    field.select();
  }
  if (found.kind === 'none') {
    say(t('No item with code {code}', { code: found.code }), true);
    warningTone();
    offerCode(found.code);
    return;
  }
  say(t('No SKU is {text}. Pick the item you counted:', { text: String(text).trim() }));
  drawChoices(found.items);
};

function drawChoices(items, action = 'pickCountItem', code = '') {
  const shown = items.slice(0, MAX_CHOICES);
  const withCode = code ? ` data-code="${esc(code)}"` : '';
  $('countChoices').innerHTML =
    shown
      .map((it) => {
        const sku = it.sku ? ' · ' + esc(it.sku) : '';
        return (
          `<button class="count-choice" data-action="${action}" data-id="${Number(it.id)}"${withCode}>` +
          `<span class="count-choice__name">${esc(it.name)}</span>` +
          `<span class="count-choice__meta">${t('On hand {quantity}', { quantity: plain(it.quantity, state.language) })}${sku}</span></button>`
        );
      })
      .join('') +
    (items.length > shown.length
      ? '<div class="count-choices__more">' +
        tn('and {n} more: type more of the name', 'and {n} more: type more of the name', items.length - shown.length) +
        '</div>'
      : '');
}

// An unknown code can become the SKU of an item that has none, or of a new
// item. Each stays listed, whatever is scanned next, until it is given to an
// item or dismissed; the list on screen is all there is of it.
function unknownRow(code) {
  return [...$('countUnknown').children].find((row) => row.dataset.code === code) || null;
}

export function offerCode(code) {
  if (unknownRow(code)) return;
  const c = esc(code);
  $('countUnknown').insertAdjacentHTML(
    'afterbegin',
    `<div class="count-unknown__row" data-code="${c}">` +
      `<span class="count-unknown__code">${t('No item with code {code}', { code: c })}</span> ` +
      `<button class="btn btn-secondary btn-sm" data-action="attachCountCode" data-code="${c}">` +
      `${t('Attach to an item…')}</button> ` +
      `<button class="btn btn-secondary btn-sm" data-action="offerItemsWithoutSku" data-code="${c}">` +
      `${t('Give it to an item without a SKU…')}</button> ` +
      `<button class="btn btn-secondary btn-sm" data-action="newItemWithSku" data-code="${c}">` +
      `${t('New item with this SKU')}</button> ` +
      `<button class="btn btn-secondary btn-sm" data-action="dismissUnknownCode" data-code="${c}" ` +
      `aria-label="${t('Dismiss {code}', { code: c })}" title="${t('Dismiss')}">\u2715</button></div>`,
  );
}

export function dismissUnknownCode(code) {
  const row = unknownRow(code);
  if (row) row.remove();
  $('countScan').focus();
}

// The items without a SKU, to pick the one the code belongs to.
export function offerItemsWithoutSku(code) {
  const items = state.items.filter((it) => !String(it.sku ?? '').trim());
  if (!items.length) {
    say(t('Every item has a SKU: {code} can only go to a new item', { code }), true);
    return;
  }
  say(t('Which item is {code}?', { code }));
  drawChoices(items, 'giveCodeToItem', code);
  $('countChoices').querySelector('.count-choice').focus();
}

// The picked item gets the code as its SKU and is counted once.
export async function giveCodeToItem(id, code) {
  clearChoices();
  const got = await attempt(() => DB.getItem(id), t('Could not open item'));
  if (!got || !got.value) return;
  const saved = await attempt(() => DB.saveItem({ ...got.value, id, sku: code }), (text) => text || t('Save failed'));
  if (!saved) return;
  showToast(t('{name} has the SKU {code}', { name: got.value.name, code }));
  await loadList();
  if (!countShown()) return;
  const row = unknownRow(code);
  if (row) row.remove();
  say('');
  countMore(id, 1);
  $('countScan').focus();
}

// The code goes onto an item picked in the attach dialog as one of its
// barcodes, and counts that item's pack once.
export function attachCountCode(code) {
  ask('attachCode', code, (id, pack) => {
    if (!countShown()) return;
    const row = unknownRow(code);
    if (row) row.remove();
    say('');
    countMore(id, pack);
    $('countScan').focus();
  });
}

// Leaves the count (its lines are kept) for a new item holding the code.
export function newItemWithSku(code) {
  ask('newItem');
  $('fSku').value = code;
}

// The scanned line, added to by added pieces, is drawn at once; the list
// of the rest, which loses the item, after that frame is painted.
function countMore(id, added) {
  const again = count.hitId === id && count.order[0] === id;
  const wasCounted = count.counted.has(id);
  const value = (count.counted.get(id) || 0) + added;
  count.hitId = id;
  count.hitAdded = added;
  const from = count.setLine(id, value);
  drawScannedLine(id, value, from, again);
  if (!wasCounted) drawRestLater();
}

// One of the items offered for a text picked: counted as its scan would be.
export function pickCountItem(id) {
  clearChoices();
  say('');
  $('countScan').value = '';
  countMore(id, 1);
  $('countScan').focus();
}

// Scanning in the stock count: what Enter in the scan field does with the
// code, the items offered when a text matches names, and the message under
// the field. A scanner types a code and Enter every few tens of
// milliseconds; each scan is counted at once, in order.

import { state } from '../../state.js';
import { esc, plain } from '../../rules/format.js';
import { $ } from '../../ui/ui.js';
import { lookUp } from '../../rules/count-rules.js';
import { count } from './count-session.js';
import { countShown, drawRestLater, drawScannedLine } from './count-lines.js';
import { warningTone } from '../../ui/warning-tone.js';

// Shown to pick from when a scan matches names; more is a sign to type more.
const MAX_CHOICES = 30;

// Enter in the scan field with text: counted now, or once the draft is read.
export function scanEntered(text) {
  if (count.scanNowOrLater(text)) scan(text);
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
  const found = lookUp(count.lookups().index, state.items, text);
  const field = $('countScan');
  clearChoices();
  if (found.kind === 'empty') {
    say('');
    return;
  }
  if (found.kind === 'item') {
    say('');
    countOneMore(Number(found.item.id));
    return;
  }
  field.value = String(text).trim();
  field.select();
  if (found.kind === 'none') {
    say(`No item with code ${found.code}`, true);
    warningTone();
    return;
  }
  say(`No SKU is ${field.value}. Pick the item you counted:`);
  drawChoices(found.items);
}

function drawChoices(items) {
  const shown = items.slice(0, MAX_CHOICES);
  $('countChoices').innerHTML =
    shown
      .map((it) => {
        const sku = it.sku ? ' · ' + esc(it.sku) : '';
        return (
          `<button class="count-choice" data-action="pickCountItem" data-id="${Number(it.id)}">` +
          `<span class="count-choice__name">${esc(it.name)}</span>` +
          `<span class="count-choice__meta">On hand ${plain(it.quantity)}${sku}</span></button>`
        );
      })
      .join('') +
    (items.length > shown.length
      ? `<div class="count-choices__more">and ${items.length - shown.length} more: type more of the name</div>`
      : '');
}

// The scanned line is drawn at once; the list of the rest, which loses the
// item, after that frame is painted.
function countOneMore(id) {
  const again = count.hitId === id && count.order[0] === id;
  const wasCounted = count.counted.has(id);
  const value = (count.counted.get(id) || 0) + 1;
  count.hitId = id;
  const from = count.setLine(id, value);
  drawScannedLine(id, value, from, again);
  if (!wasCounted) drawRestLater();
}

// One of the items offered for a text picked: counted as its scan would be.
export function pickCountItem(id) {
  clearChoices();
  say('');
  $('countScan').value = '';
  countOneMore(id);
  $('countScan').focus();
}

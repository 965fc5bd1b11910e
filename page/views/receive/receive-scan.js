// Scanning a delivery: Enter in the receive dialog's filter field with a
// code adds one scan of it to that item's line (a piece's code one, a case's
// code its pack). A scanner types a code and Enter every few tens of
// milliseconds; the field is emptied at once for the next code, and the
// findings are applied in the order scanned, though a code asked of the
// store answers later than a SKU found in the page's list. Text that is no
// code but part of names stays in the field as the filter it was.

import { state } from '../../state.js';
import { esc } from '../../rules/format.js';
import { InOrder } from '../../rules/in-order.js';
import { ScanBursts } from '../../rules/scan-burst.js';
import { lookUpCode, lookUpSku, skuIndex } from '../../rules/count-rules.js';
import { $ } from '../../ui/ui.js';
import { warningTone } from '../../ui/warning-tone.js';
import { ask } from '../../ui/current-view.js';
import { t } from '../../rules/i18n.js';

let added = null;
let skus = { of: null, index: null };
const answers = new InOrder((answer) => answered(answer));

// The SKU index of the list as it is now, made again when the list is.
function index() {
  if (skus.of !== state.items) skus = { of: state.items, index: skuIndex(state.items) };
  return skus.index;
}

// The dialog's way of adding a scan to a line: add(id, pack).
export function whenScanned(add) {
  added = add;
}

// The dialog opened again: nothing of an earlier delivery's scans is shown
// or still to come.
export function resetReceiveScan() {
  answers.clear();
  say('');
}

function shown() {
  const overlays = document.querySelectorAll('.modal-bg.open');
  return overlays.length > 0 && overlays[overlays.length - 1].id === 'receiveModal';
}

// The receive dialog as a place that takes a scanner's keys
// (ui/scanner-keys.js): a burst typed on no field or into a line's fields
// goes to the filter. The reference field keeps its own: a delivery note's
// barcode may be scanned into it.
export const receiveScanPlace = {
  shown,
  owns: (el) => el === document.body || $('recvList').contains(el),
  field: () => $('recvSearch'),
  enter: enterReceiveScan,
  // Codes are longer than five keys: a person typing a quantity or a cost
  // quickly, in one field and then the next, is no scanner.
  keys: new ScanBursts({ runKeys: 6, splitByPlace: true }),
};

// Enter in the filter field, typed there or given to it by a burst.
export function enterReceiveScan() {
  const field = $('recvSearch');
  const text = field.value;
  if (!text.trim()) return;
  field.value = '';
  answers.push(find(text));
}

export function receiveScanKeydown(event) {
  if (event.key !== 'Enter' || event.target.id !== 'recvSearch') return false;
  if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return false;
  enterReceiveScan();
  return true;
}

function find(text) {
  const bySku = lookUpSku(index(), text);
  if (bySku) return { text, found: bySku };
  const byId = new Map(state.items.map((it) => [Number(it.id), it]));
  return DB.findCode(String(text).trim())
    .catch(() => null)
    .then((code) => ({ text, found: lookUpCode(code, byId, state.items, text) }));
}

function answered({ text, found }) {
  if (!shown()) return;
  if (found.kind === 'item') {
    const it = found.item;
    say(`+${found.pack} ${it.name || ''}`.trim());
    added(Number(it.id), found.pack);
    return;
  }
  // Names or no match: the text goes back to the field, as typed, unless
  // the keys of a later scan are already coming into it.
  const field = $('recvSearch');
  if (!field.value) {
    field.value = String(text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
  if (found.kind === 'none') {
    const code = found.code;
    say(t('No item with code {code}', { code }), code);
    warningTone();
    field.select();
    return;
  }
  say('');
}

// The line under the filter: what the last scan added, or the code that
// found nothing with the offer to give it to an item.
function say(text, unknownCode = '') {
  const box = $('recvScan');
  if (!box) return;
  box.classList.toggle('recv-scan--warn', Boolean(unknownCode));
  if (!unknownCode) {
    box.textContent = text;
    return;
  }
  const c = esc(unknownCode);
  box.innerHTML =
    `<span>${esc(text)}</span> ` +
    `<button class="btn btn-secondary btn-sm" data-action="attachReceiveCode" data-code="${c}">` +
    t('Attach to an item…') +
    '</button>';
}

// The code goes onto an item picked in the attach dialog, and the scan that
// found nothing counts for it then.
export function attachReceiveCode(code) {
  ask('attachCode', code, (id, pack) => {
    say('');
    $('recvSearch').value = '';
    added(id, pack);
    $('recvSearch').focus();
  });
}

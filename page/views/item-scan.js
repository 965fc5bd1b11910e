// Scanning at the open item: a scanner's burst typed into the adjustment's
// quantity (or on no field) is a code, not a quantity. The open item's own
// code sets the quantity to the code's pack (a case's code its pieces), and
// each further scan of its codes adds its pack, until the quantity is booked
// or typed over; another item's code opens that item with the quantity at
// that code's pack; a code that finds nothing says so. Scans are applied in
// the order scanned, though the store answers for a barcode later than the
// list does for a SKU.

import { state } from '../state.js';
import { skuKey } from '../rules/item-fields.js';
import { InOrder } from '../rules/in-order.js';
import { ScanBursts } from '../rules/scan-burst.js';
import { t } from '../rules/i18n.js';
import { $, showToast } from '../ui/ui.js';
import { warningTone } from '../ui/warning-tone.js';
import { openForWork } from './item-editor.js';

// Where a burst's keys are typed: no field on screen, so a scanned code
// never shows as a quantity.
const buffer = document.createElement('input');

// The quantity the scans made, while the field still shows it.
let scanned = { id: null, total: 0 };

const answers = new InOrder((answer) => applyScan(answer));

function shown() {
  const qty = $('fAdjQty');
  return state.view === 'editor' && state.currentId !== null && Boolean(qty) && !document.querySelector('.modal-bg.open');
}

// The open item as a place that takes a scanner's keys (ui/scanner-keys.js).
// Its other fields keep theirs: a code may be scanned into its barcodes.
export const itemScanPlace = {
  shown,
  owns: (el) => el === document.body || el.id === 'fAdjQty',
  field: () => buffer,
  enter: enterItemScan,
  keys: new ScanBursts({ runKeys: 6, splitByPlace: true }),
};

function enterItemScan() {
  const text = buffer.value.trim();
  buffer.value = '';
  if (!text) return;
  const open = state.items.find((it) => it.id === state.currentId);
  if (open && skuKey(open.sku) === skuKey(text)) {
    answers.push({ text, code: { id: open.id, pack: 1 } });
    return;
  }
  answers.push(
    DB.findCode(text)
      .catch(() => null)
      .then((code) => ({ text, code })),
  );
}

async function applyScan({ text, code }) {
  if (!code) {
    showToast(t('No item with code {code}', { code: text }));
    warningTone();
    return;
  }
  const id = Number(code.id);
  const pack = Number(code.pack) >= 1 ? Number(code.pack) : 1;
  if (id !== state.currentId) {
    await openForWork(id);
    if (state.currentId !== id) return;
    scanned = { id, total: 0 };
  }
  const qty = $('fAdjQty');
  if (!qty) return;
  const adding = scanned.id === id && qty.value === String(scanned.total);
  scanned = { id, total: (adding ? scanned.total : 0) + pack };
  qty.value = String(scanned.total);
  qty.focus();
  qty.select();
}

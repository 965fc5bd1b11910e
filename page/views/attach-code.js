// Giving a code that found nothing to an item: the item is found by name or
// SKU, the code becomes one of its barcodes with the pieces one scan of it
// means, and whoever asked counts the scan for it then.

import { state } from '../state.js';
import { esc, lower, matchesSearch, plain } from '../rules/format.js';
import { fill, t, tn } from '../rules/i18n.js';
import { $, attempt, closeDialog, markFieldError, openDialog, showToast, typedNumber } from '../ui/ui.js';
import { loadList } from './item-list.js';

// Shown to pick from; more is a sign to type more.
const MAX_CHOICES = 20;

let pending = null;

// code: the scanned code; done(id, pack) once it is on an item.
export function openAttach(code, done) {
  pending = { code, done };
  // The code goes into the sentence as markup, the words around it escaped.
  const note = t('The code {code} goes onto the item you pick, as one of its barcodes.');
  $('attachNote').innerHTML = fill(esc(note), { code: `<strong id="attachCode">${esc(code)}</strong>` });
  $('attachSearch').value = '';
  $('attachPack').value = '1';
  listAttachItems();
  openDialog('attachModal');
}

export function closeAttach() {
  pending = null;
  closeDialog('attachModal');
}

function listAttachItems() {
  const q = lower($('attachSearch').value).trim();
  const box = $('attachItems');
  if (!q) {
    box.innerHTML = `<div class="attach-empty">${esc(t('Type part of the name or the SKU.'))}</div>`;
    return;
  }
  const found = state.items.filter((it) => matchesSearch(it, q));
  if (!found.length) {
    box.innerHTML = `<div class="attach-empty">${esc(t('No items match.'))}</div>`;
    return;
  }
  const shown = found.slice(0, MAX_CHOICES);
  box.innerHTML =
    shown
      .map((it) => {
        const sku = it.sku ? ' · ' + esc(it.sku) : '';
        return (
          `<button class="attach-choice" data-action="attachToItem" data-id="${Number(it.id)}">` +
          `<span class="attach-choice__name">${esc(it.name)}</span>` +
          `<span class="attach-choice__meta">${esc(t('On hand {quantity}', { quantity: plain(it.quantity, state.language) }))}${sku}</span></button>`
        );
      })
      .join('') +
    (found.length > shown.length
      ? `<div class="attach-empty">${esc(tn('and {n} more: type more', 'and {n} more: type more', found.length - shown.length))}</div>`
      : '');
}

// The item keeps its codes and gains this one; the store refuses a code
// that is another item's, or a wrong check digit, in its own words.
async function attachToItem(id) {
  if (!pending) return;
  const { code, done } = pending;
  const field = $('attachPack');
  const pack = typedNumber(field.value);
  if (!Number.isInteger(pack) || pack < 1) {
    markFieldError(field);
    field.focus();
    showToast(t('Pieces per scan must be a whole number of at least 1'));
    return;
  }
  const got = await attempt(() => DB.getItem(id), t('Could not open item'));
  if (!got || !got.value) return;
  const item = got.value;
  const barcodes = [...(item.barcodes || []), { code, pack }];
  const saved = await attempt(() => DB.saveItem({ ...item, id, barcodes }), (text) => text || t('Save failed'));
  if (!saved) return;
  closeAttach();
  showToast(t('{code} is now on {name}', { code, name: item.name }));
  await loadList();
  done(id, pack);
}

export const actions = {
  listAttachItems,
  closeAttach,
  attachToItem: (el) => attachToItem(Number(el.dataset.id)),
};

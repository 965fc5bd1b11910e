// The reasons offered for a quick adjustment (any other text may be typed),
// and which of them make the movement a sale, which then keeps the price
// each unit was sold at. Pure, so node tests it.

import { t } from './i18n.js';

// Offered in the interface's language; what is picked is kept as typed.
export function adjustReasons() {
  return [t('Sale'), t('Damaged'), t('Lost'), t('Correction'), t('Received shipment')];
}

// The first words that make a reason a sale, in each of the interface's
// languages (a shop may have booked in another one before): "Sale", "sale
// 3", "Sold 2", "sold to Ann", "Verkauf", "vendu 2". "Wholesale",
// "Damaged on sale display" are not: only the first word counts.
const SALE_WORDS = [
  'sale', 'sales', 'sold',
  'verkauf', 'verkauft',
  'vente', 'ventes', 'vendu', 'vendus', 'vendue', 'vendues',
  'venta', 'ventas', 'vendido', 'vendidos', 'vendida', 'vendidas',
  'vendita', 'vendite', 'venduto', 'venduti', 'venduta', 'vendute',
  'verkoop', 'verkocht',
  'venda', 'vendas',
];
const FIRST_WORD = /^\s*([\p{L}]+)(?![\p{L}\p{N}])/u;

export function isSaleReason(text) {
  const m = FIRST_WORD.exec(String(text ?? ''));
  return Boolean(m) && SALE_WORDS.includes(m[1].toLowerCase());
}

// The price a stock-out sends: the typed "Sold at" for a sale, when it is a
// number of 0 or more; undefined otherwise (no price is kept). { refused }
// when a sale's price is typed but is no such number. read: how the field's
// text is read (the interface region's way on the page).
export function adjustPrice(sign, reason, typed, read = Number) {
  if (sign >= 0 || !isSaleReason(reason)) return {};
  const text = String(typed ?? '').trim();
  if (text === '') return {};
  const price = read(text);
  if (!Number.isFinite(price) || price < 0) return { refused: true };
  return { price };
}

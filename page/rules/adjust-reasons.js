// The reasons offered for a quick adjustment (any other text may be typed),
// and which of them make the movement a sale, which then keeps the price
// each unit was sold at. Pure, so node tests it.

export const ADJUST_REASONS = ['Sale', 'Damaged', 'Lost', 'Correction', 'Received shipment'];

// "Sale", "sale 3", "Sold 2", "sold to Ann": a sale. "Wholesale", "Damaged
// on sale display" are not: only the first word counts.
export function isSaleReason(text) {
  return /^\s*(sale|sales|sold)\b/i.test(String(text ?? ''));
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

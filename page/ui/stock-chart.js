// The item's quantity over the last 90 days as a small SVG step line with its
// low-stock level as a dashed line. Hovering, or the arrow keys once the
// chart has the focus, shows the date and quantity of a step.

import { state } from '../state.js';
import { esc, plain } from '../rules/format.js';
import { regionDay } from '../rules/journal-period.js';
import { t } from '../rules/i18n.js';
import { stepAt, stepGeometry, stockSteps } from '../rules/stock-chart.js';

const W = 320;
const H = 90;

// The local day of a moment, as the person reads dates in the region.
const dateText = (at) => regionDay(new Date(at), state.language);

// Draws into box the chart of quantity (today) and movements [{change, created_at}].
export function drawStockChart(box, quantity, lowStock, movements, now = Date.now()) {
  const points = stockSteps(Number(quantity) || 0, movements, now);
  const g = stepGeometry(points, lowStock, W, H);
  box.innerHTML =
    `<svg class="stock-chart__svg" viewBox="-2 -4 ${W + 4} ${H + 8}" width="${W}" height="${H + 8}" ` +
    // Out of the Tab order, so Tab from the adjustment's reason still lands
    // on Save; a click puts the focus here for the arrow keys.
    `tabindex="-1" role="img" aria-label="${esc(t('Quantity over the last 90 days'))}">` +
    `<line class="stock-chart__low" x1="0" x2="${W}" y1="${g.lowY.toFixed(1)}" y2="${g.lowY.toFixed(1)}"></line>` +
    `<path class="stock-chart__line" d="${g.path}"></path>` +
    '<circle class="stock-chart__dot" r="3" cx="-10" cy="-10"></circle></svg>' +
    '<div class="stock-chart__label" aria-live="polite"></div>';
  const svg = box.querySelector('svg');
  const dot = svg.querySelector('circle');
  const label = box.querySelector('.stock-chart__label');
  let index = g.points.length - 1;
  const show = (i) => {
    index = Math.max(0, Math.min(g.points.length - 1, i));
    const p = g.points[index];
    dot.setAttribute('cx', p.x.toFixed(1));
    dot.setAttribute('cy', p.y.toFixed(1));
    const quantity = `<strong>${esc(plain(p.quantity, state.language))}</strong>`;
    // TRANSLATORS: a day of the stock chart and the quantity on hand that day.
    label.innerHTML = t('{date}: {quantity}', { date: esc(dateText(p.t)), quantity });
  };
  show(index);
  svg.addEventListener('mousemove', (event) => {
    const rect = svg.getBoundingClientRect();
    const x = ((event.clientX - rect.left) / rect.width) * (W + 4) - 2;
    show(stepAt(g.points, x));
  });
  svg.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    show(Number.isFinite(step) ? index + step : step < 0 ? 0 : g.points.length - 1);
  });
}

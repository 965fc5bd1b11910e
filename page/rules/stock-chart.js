// An item's quantity over the last days, drawn from its movements as a step
// line: pure functions, no DOM.

const DAY_MS = 24 * 60 * 60 * 1000;

// The store's UTC time text "YYYY-MM-DD HH:MM:SS" as milliseconds.
export function storeTime(text) {
  return Date.parse(String(text).replace(' ', 'T') + 'Z');
}

// The quantity at each moment it changed within the last `days` days before
// now (milliseconds): [{ t, quantity }], oldest first, starting at the window's
// start with the quantity then and ending at now with today's quantity.
// movements: [{ change, created_at }] in any order, older ones allowed (they
// are before the window and change nothing in it).
export function stockSteps(quantity, movements, now, days = 90) {
  const start = now - days * DAY_MS;
  const inWindow = movements
    .map((m) => ({ t: storeTime(m.created_at), change: Number(m.change) || 0 }))
    .filter((m) => m.t > start && m.t <= now)
    .sort((a, b) => b.t - a.t);
  const points = [{ t: now, quantity }];
  let q = quantity;
  for (const m of inWindow) {
    points.push({ t: m.t, quantity: q });
    q -= m.change;
  }
  points.push({ t: start, quantity: q });
  return points.reverse();
}

// The drawing in a width × height box: the step line's SVG path, the y of the
// low-stock line, and each point's x and y (for hovering).
export function stepGeometry(points, lowStock, width, height) {
  const values = points.map((p) => p.quantity).concat([Number(lowStock) || 0, 0]);
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const span = hi - lo || 1;
  const t0 = points[0].t;
  const tSpan = points[points.length - 1].t - t0 || 1;
  const x = (t) => ((t - t0) / tSpan) * width;
  const y = (q) => height - ((q - lo) / span) * height;
  const placed = points.map((p) => ({ ...p, x: x(p.t), y: y(p.quantity) }));
  let path = `M${placed[0].x.toFixed(1)},${placed[0].y.toFixed(1)}`;
  for (let i = 1; i < placed.length; i++) {
    path += `H${placed[i].x.toFixed(1)}V${placed[i].y.toFixed(1)}`;
  }
  return { path, lowY: y(Number(lowStock) || 0), points: placed };
}

// The index of the point whose step holds x: the last point at or left of it.
export function stepAt(placed, x) {
  let found = 0;
  for (let i = 0; i < placed.length; i++) if (placed[i].x <= x) found = i;
  return found;
}

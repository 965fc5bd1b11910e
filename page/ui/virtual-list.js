// Virtual lists: the web view spends about 0.15 ms laying out each row, so a
// long list keeps only the rows near the viewport in the document, inside a
// spacer as tall as all rows together. Rows are plain markup from renderRow
// and all of one height, measured from a drawn row. Knows nothing of the
// application: a list is a scroller, a host element, a count and renderRow.

const OVERSCAN_ROWS = 20;
const virtualViews = new Map();

// Draws rows 0..count-1 of renderRow(i) into host, which scrolls inside
// scroller (the same element for the sidebar; the main area for the reorder
// list). Calling it again on the same host redraws with the new rows.
// overscan is the number of rows drawn beyond each edge of the view; a list
// redrawn at every keystroke (the stock count's) draws fewer.
export function mountVirtualList(scroller, host, count, renderRow, overscan = OVERSCAN_ROWS) {
  let view = virtualViews.get(scroller);
  if (!view || view.host !== host || !view.spacer.isConnected || view.spacer.parentNode !== host) {
    const spacer = document.createElement('div');
    spacer.className = 'vlist';
    const win = document.createElement('div');
    win.className = 'vlist-window';
    spacer.appendChild(win);
    host.replaceChildren(spacer);
    spacer.setAttribute('role', 'presentation');
    win.setAttribute('role', 'presentation');
    view = { scroller, host, spacer, win, rowHeight: 0, first: 0, last: 0, cursor: -1 };
    virtualViews.set(scroller, view);
    watchScroller(scroller);
  }
  view.count = count;
  view.renderRow = renderRow;
  view.overscan = overscan;
  view.cursor = Math.min(view.cursor, count - 1);
  view.first = 0;
  view.last = 0;
  view.win.replaceChildren();
  drawVirtualRows(view);
}

// The list of scroller now has count rows, of which row 0 is the one that
// was row `from` (or a new row, when from is the old count): rows before it
// moved down by one. Only row 0 is built; the other drawn rows keep their
// elements. Answers false, changing nothing, unless the list is drawn from
// its first row; then mount it again instead.
export function moveRowToTop(scroller, from, count, renderRow) {
  const view = virtualViews.get(scroller);
  if (!view || !view.spacer.isConnected || !view.rowHeight || view.first !== 0) return false;
  view.renderRow = renderRow;
  if (from < view.last) {
    // Rows after `from` keep their places; the ones before shift down.
    view.win.children[from].remove();
  } else {
    view.last += 1;
  }
  view.win.prepend(buildRows(view, 0, 1));
  // The rows that moved down take the ids of their new places.
  let i = 0;
  for (const row of view.win.children) row.id = `${view.host.id}-row-${i++}`;
  view.count = count;
  drawVirtualRows(view);
  return true;
}

// Forgets the list of scroller, before its host is given other content.
export function unmountVirtualList(scroller) {
  virtualViews.delete(scroller);
}

const watchedScrollers = new WeakSet();

function watchScroller(scroller) {
  if (watchedScrollers.has(scroller)) return;
  watchedScrollers.add(scroller);
  const redraw = () => {
    const view = virtualViews.get(scroller);
    if (!view) return;
    if (!view.spacer.isConnected) {
      virtualViews.delete(scroller);
      return;
    }
    drawVirtualRows(view);
  };
  scroller.addEventListener('scroll', redraw, { passive: true });
  // A resize can change the row height too (the narrow layout enlarges
  // inputs), and fires when a closed dialog's list first becomes visible.
  new ResizeObserver(() => {
    const view = virtualViews.get(scroller);
    if (view) view.rowHeight = 0;
    redraw();
  }).observe(scroller);
}

function rowsFromMarkup(html) {
  const t = document.createElement('template');
  t.innerHTML = html;
  return t.content;
}

// Each row gets the id HOST-row-INDEX, which the keyboard cursor points at.
function buildRows(view, from, to) {
  let html = '';
  for (let i = from; i < to; i++) html += view.renderRow(i);
  const rows = rowsFromMarkup(html);
  let i = from;
  for (const row of rows.children) row.id = `${view.host.id}-row-${i++}`;
  return rows;
}

function measureRowHeight(view) {
  if (view.count === 0) return 0;
  if (view.last <= view.first) {
    view.win.replaceChildren(buildRows(view, 0, 1));
    view.first = 0;
    view.last = 1;
  }
  const row = view.win.firstElementChild;
  return row ? row.getBoundingClientRect().height : 0;
}

function drawVirtualRows(view) {
  if (!view.rowHeight) {
    view.rowHeight = measureRowHeight(view);
    if (!view.rowHeight) {
      // Not laid out (its container is hidden): draw a first screenful in
      // flow and size the list properly once it is laid out.
      const last = Math.min(view.count, 50);
      view.win.replaceChildren(buildRows(view, 0, last));
      view.first = 0;
      view.last = last;
      view.spacer.style.height = '';
      view.win.style.position = 'static';
      requestAnimationFrame(() => {
        if (virtualViews.get(view.scroller) === view && !view.rowHeight) drawVirtualRows(view);
      });
      markCursor(view);
      return;
    }
  }
  const h = view.rowHeight;
  view.spacer.style.height = view.count * h + 'px';
  view.win.style.position = '';

  const viewport = view.scroller.getBoundingClientRect();
  const spacerTop = view.spacer.getBoundingClientRect().top;
  const visibleTop = viewport.top - spacerTop;
  const visibleBottom = visibleTop + view.scroller.clientHeight;
  const first = Math.max(0, Math.floor(visibleTop / h) - view.overscan);
  const last = Math.min(view.count, Math.max(first, Math.ceil(visibleBottom / h) + view.overscan));
  const win = view.win;
  win.style.top = first * h + 'px';
  if (first === view.first && last === view.last) {
    markCursor(view);
    return;
  }

  // Keep the rows that stay in range so that a focused field survives
  // scrolling; only the edges are added or removed.
  if (last <= view.first || first >= view.last) {
    win.replaceChildren(buildRows(view, first, last));
  } else {
    for (let i = view.first; i < first; i++) win.firstElementChild.remove();
    for (let i = last; i < view.last; i++) win.lastElementChild.remove();
    if (first < view.first) win.prepend(buildRows(view, first, view.first));
    if (last > view.last) win.append(buildRows(view, view.last, last));
  }
  view.first = first;
  view.last = last;
  markCursor(view);
}

// ---------------------------------------------------------------------------
// Keyboard cursor: the host element takes the focus (one Tab stop for the
// whole list) and the arrow keys move a cursor over the rows. The cursor row
// bears class cursor and the host points at it with aria-activedescendant,
// so it survives the rows being drawn anew as the list scrolls.

function markCursor(view) {
  const old = view.win.querySelector(':scope > .cursor');
  const row = view.cursor >= view.first && view.cursor < view.last
    ? view.win.children[view.cursor - view.first]
    : null;
  if (old && old !== row) old.classList.remove('cursor');
  if (row) {
    row.classList.add('cursor');
    view.host.setAttribute('aria-activedescendant', row.id);
  } else {
    view.host.removeAttribute('aria-activedescendant');
  }
}

// The cursor's row index in the list of scroller, or -1.
export function cursorIndex(scroller) {
  const view = virtualViews.get(scroller);
  return view ? view.cursor : -1;
}

// Moves the cursor to row index (kept inside the list), scrolls it into
// view and answers its row element.
export function setCursor(scroller, index) {
  const view = virtualViews.get(scroller);
  if (!view || !view.count) return null;
  view.cursor = Math.max(0, Math.min(view.count - 1, index));
  if (view.rowHeight) {
    const h = view.rowHeight;
    const spacerTop =
      view.spacer.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const top = spacerTop + view.cursor * h;
    if (top < scroller.scrollTop) scroller.scrollTop = top;
    else if (top + h > scroller.scrollTop + scroller.clientHeight) {
      scroller.scrollTop = top + h - scroller.clientHeight;
    }
  }
  drawVirtualRows(view);
  return view.win.children[view.cursor - view.first] || null;
}

// How many whole rows the list shows at once, for Page Up and Page Down.
export function rowsInView(scroller) {
  const view = virtualViews.get(scroller);
  if (!view || !view.rowHeight) return 1;
  return Math.max(1, Math.floor(scroller.clientHeight / view.rowHeight) - 1);
}

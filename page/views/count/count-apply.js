// Ending a stock count: applying it books every difference as a stock
// movement; discarding drops the count. Both ask first, and the store has
// every counted line before either is sent.

import { state } from '../../state.js';
import { $, attempt, showToast } from '../../ui/ui.js';
import { loadList } from '../item-list.js';
import { loadItem, mayLeaveEditor } from '../item-editor.js';
import { countTotals } from '../../rules/count-rules.js';
import { count } from './count-session.js';
import { countShown, drawAll } from './count-lines.js';
import { clearChoices, say } from './count-scan.js';

export async function applyCount() {
  if (!count.counted.size) {
    showToast('Nothing counted yet');
    return;
  }
  const { differing } = countTotals(count.counted, count.lookups().byId, count.onHandAt);
  if (!confirm(`Book ${differing} differences as stock movements?`)) return;
  const reference = $('countRef').value;
  await count.writesDone();
  const got = await attempt(() => DB.applyCount(reference), 'Apply failed');
  if (!got) return;
  showToast(`Count applied: ${got.value.changed} items changed`);
  await afterDraftEmptied();
}

export async function discardCount() {
  if (!count.counted.size && !count.started) {
    showToast('Nothing counted yet');
    return;
  }
  if (!confirm('Discard this count? Every counted line is dropped; no stock changes.')) return;
  await count.writesDone();
  if (!(await attempt(() => DB.discardCount(), 'Discard failed'))) return;
  showToast('Count discarded');
  await afterDraftEmptied();
}

// The list, its chips and the view shown are drawn from the new stock.
async function afterDraftEmptied() {
  count.forget();
  await loadList();
  if (countShown()) {
    $('countRef').value = '';
    say('');
    clearChoices();
    drawAll();
    $('countScan').focus();
  } else if (state.currentId !== null && mayLeaveEditor()) {
    await loadItem(state.currentId);
  }
}

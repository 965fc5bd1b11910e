// Ending a stock count: applying it books every difference as a stock
// movement; discarding drops the draft. Both ask first, and the store has
// every counted line before either is sent.

import { state } from '../../state.js';
import { $, attempt, showToast } from '../../ui/ui.js';
import { offerUndo } from '../undo.js';
import { loadList } from '../item-list.js';
import { loadItem, mayLeaveEditor } from '../item-editor.js';
import { countTotals } from '../../rules/count-rules.js';
import { draft, forgetDraft, lookups, writesDone } from './count-draft.js';
import { countShown, drawAll } from './count-lines.js';
import { clearChoices, say } from './count-scan.js';

export async function applyCount() {
  if (!draft.counted.size) {
    showToast('Nothing counted yet');
    return;
  }
  const { differing } = countTotals(draft.counted, lookups().byId);
  if (!confirm(`Book ${differing} differences as stock movements?`)) return;
  const reference = $('countRef').value;
  await writesDone();
  const got = await attempt(() => DB.applyCount(reference), 'Apply failed');
  if (!got) return;
  await offerUndo(`Count applied: ${got.value.changed} items changed`);
  await afterDraftEmptied();
}

export async function discardCount() {
  if (!draft.counted.size && !draft.started) {
    showToast('Nothing counted yet');
    return;
  }
  if (!confirm('Discard this count? Every counted line is dropped; no stock changes.')) return;
  await writesDone();
  if (!(await attempt(() => DB.discardCount(), 'Discard failed'))) return;
  showToast('Count discarded');
  await afterDraftEmptied();
}

// The list, its chips and the view shown are drawn from the new stock.
async function afterDraftEmptied() {
  forgetDraft();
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

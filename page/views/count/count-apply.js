// Ending a stock count: applying it books every difference as a stock
// movement; discarding drops the count. Both ask first, and the store has
// every counted line before either is sent.

import { $, showToast } from '../../ui/ui.js';
import { commit } from '../refresh.js';
import { countTotals } from '../../rules/count-rules.js';
import { countReport } from '../../rules/count-report.js';
import { count } from './count-session.js';
import { countShown } from './count-lines.js';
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
  const done = await commit(() => DB.applyCount(reference), {
    ids: [...count.counted.keys()],
    failed: 'Apply failed',
    written: (applied) => {
      // The differences stay as the count's report, named as the items are now.
      count.lastReport = countReport(applied, count.lookups().byId, new Date(), reference);
      emptyDraft();
    },
    undo: (applied) => `Count applied: ${applied.changed} items changed`,
  });
  if (done) scanAgain();
}

export async function discardCount() {
  if (!count.counted.size && !count.started) {
    showToast('Nothing counted yet');
    return;
  }
  if (!confirm('Discard this count? Every counted line is dropped; no stock changes.')) return;
  await count.writesDone();
  const done = await commit(() => DB.discardCount(), { failed: 'Discard failed', written: emptyDraft, toast: 'Count discarded' });
  if (done) scanAgain();
}

// Once the draft is applied or discarded, the count's own fields are
// emptied before the list, its chips and the view are drawn again.
function emptyDraft() {
  count.forget();
  if (countShown()) {
    $('countRef').value = '';
    say('');
    clearChoices();
  }
}

function scanAgain() {
  if (countShown()) $('countScan').focus();
}

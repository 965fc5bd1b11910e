// Ending a stock count: applying it books every difference as a stock
// movement; discarding drops the count. Both ask first, and the store has
// every counted line before either is sent.

import { $, attempt, showToast } from '../../ui/ui.js';
import { afterWrite } from '../refresh.js';
import { ask } from '../../ui/current-view.js';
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
  const got = await attempt(() => DB.applyCount(reference), 'Apply failed');
  if (!got) return;
  // The differences stay as the count's report, named as the items are now.
  count.lastReport = countReport(got.value, count.lookups().byId, new Date(), reference);
  await ask('offerUndo', `Count applied: ${got.value.changed} items changed`);
  await afterDraftEmptied([...count.counted.keys()]);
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
  await afterDraftEmptied([]);
}

// The count's own fields are emptied; the list, its chips and the view
// shown are drawn from the new stock of the items ids.
async function afterDraftEmptied(ids) {
  count.forget();
  if (countShown()) {
    $('countRef').value = '';
    say('');
    clearChoices();
  }
  await afterWrite({ ids });
  if (countShown()) $('countScan').focus();
}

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
import { t, tn } from '../../rules/i18n.js';

export async function applyCount() {
  if (!count.counted.size) {
    showToast(t('Nothing counted yet'));
    return;
  }
  const { differing } = countTotals(count.counted, count.lookups().byId, count.onHandAt);
  if (!confirm(tn('Book {n} difference as a stock movement?', 'Book {n} differences as stock movements?', differing))) return;
  const reference = $('countRef').value;
  await count.writesDone();
  const done = await commit(() => DB.applyCount(reference), {
    ids: [...count.counted.keys()],
    failed: t('Apply failed'),
    written: (applied) => {
      // The differences stay as the count's report, named as the items are now.
      count.lastReport = countReport(applied, count.lookups().byId, new Date(), reference);
      emptyDraft();
    },
    undo: (applied) => tn('Count applied: {n} item changed', 'Count applied: {n} items changed', applied.changed),
  });
  if (done) scanAgain();
}

export async function discardCount() {
  if (!count.counted.size && !count.started) {
    showToast(t('Nothing counted yet'));
    return;
  }
  if (!confirm(t('Discard this count? Every counted line is dropped; no stock changes.'))) return;
  await count.writesDone();
  const done = await commit(() => DB.discardCount(), {
    failed: t('Discard failed'),
    written: emptyDraft,
    toast: t('Count discarded'),
  });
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

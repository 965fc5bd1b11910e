// The count as a place that takes a scanner's keys (ui/scanner-keys.js):
// while it is shown, a burst typed anywhere in the view, or on no field at
// all, goes to its scan field.

import { $ } from '../../ui/ui.js';
import { count } from './count-session.js';
import { countShown } from './count-lines.js';
import { enterScan } from './count-scan.js';

export const countScanPlace = {
  shown: countShown,
  owns: (el) => el === document.body || $('countView').contains(el),
  field: () => $('countScan'),
  enter: enterScan,
  get keys() {
    return count.keys;
  },
};

// Actions of the page's frame that belong to no view: the export of the top
// bar and the report, and the product page link in the sidebar footer.

import { t } from '../rules/i18n.js';
import { attempt, showToast } from '../ui/ui.js';

const PRODUCT_PAGE_URL = 'https://corvantis.example/inventory';

export async function exportCSV() {
  const got = await attempt(() => DB.exportCsv(), t('Export failed'));
  if (!got) return;
  showToast(got.value ? t('Saved: {file}', { file: got.value }) : t('Export cancelled'));
}

export function openProductPage() {
  DB.openUrl(PRODUCT_PAGE_URL).catch((e) => console.error('open_url failed:', e));
}

export const actions = { exportCSV, openProductPage };

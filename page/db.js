'use strict';

// The page's only road to the native side. The desktop window injects
// window.corvantisBridge before any page script runs; outside that window
// there is nothing to talk to, so no DB is defined and the page says so.
(function () {
  const bridge = window.corvantisBridge;

  if (!bridge || typeof bridge.invoke !== 'function') {
    document.addEventListener(
      'DOMContentLoaded',
      () => {
        const message = document.createElement('div');
        message.style.padding = '40px';
        message.style.fontFamily = 'sans-serif';
        message.style.color = '#b91c1c';
        message.textContent = 'This app must run inside the Corvantis Inventory desktop window.';
        document.body.replaceChildren(message);
      },
      { once: true },
    );
    return;
  }

  // Commands without arguments are sent with no argument object at all.
  const send = (command, args) =>
    args === undefined ? bridge.invoke(command) : bridge.invoke(command, args);

  // The list is the first thing the page shows, and at 100,000 items its
  // answer takes a while to arrive: it is asked for now, while the page's
  // modules still load, and that answer goes to the first listItems(). The
  // program answers calls in the order they were sent, so what the page
  // needs before it can draw the list (the business profile for its money,
  // the language for its numbers, and its words) and the list's first rows,
  // which let it draw its first screen long before the whole list has come,
  // are asked for ahead of it. The store's version is asked for just before
  // the list, so that a write by another process after the version was read
  // shows as a newer version.
  //
  // Each early answer goes to the first call of its command, and only while
  // nothing sent since could have changed the store: a call that may write
  // gives them all up (the bridge names the commands that only read, from
  // the program's command table). The whole list taken, its first rows are
  // no use.
  const readOnly = new Set(bridge.reads || []);
  const early = new Map();
  for (const command of ['list_first_items', 'get_business', 'get_language', 'interface_texts', 'store_version', 'list_items']) {
    const answer = send(command);
    answer.catch(() => {}); // a failure is seen by the call that takes it
    early.set(command, answer);
  }
  const call = (command, args) => {
    if (!readOnly.has(command)) early.clear();
    return send(command, args);
  };
  // The early answer of command, once; null when there is none (any more).
  const take = (command) => {
    const answer = early.get(command) || null;
    early.delete(command);
    return answer;
  };
  const listItems = () => {
    take('list_first_items');
    const answer = take('list_items');
    // The early version goes with the early list only.
    early.delete('store_version');
    return answer || call('list_items');
  };
  const firstItems = () => (early.has('list_items') ? take('list_first_items') : null);
  const storeVersion = () => take('store_version') || call('store_version');
  const getBusiness = () => take('get_business') || call('get_business');
  const getLanguage = () => take('get_language') || call('get_language');
  // The early catalog is the stored language's, asked for before the page
  // knew which that is: it serves a call for that language only.
  const interfaceTexts = (language) => {
    const answer = take('interface_texts');
    if (!answer) return call('interface_texts', { language });
    return answer.then(
      (got) => (got && got.language === language ? got : call('interface_texts', { language })),
      () => call('interface_texts', { language }),
    );
  };

  window.DB = Object.freeze({
    listItems,
    firstItems,
    getItem: (id) => call('get_item', { id }),
    // The list's rows of ids, the ids no longer stored and the store's
    // version: { items, missing, version }.
    getItems: (ids) => call('get_items', { ids }),
    // The barcodes of those of ids that have some: [{ id, barcodes: [{code, pack}] }].
    getBarcodes: (ids) => call('get_barcodes', { ids }),
    // {id, pack} of the item a code is on (its SKU or a barcode), or null.
    findCode: (code) => call('find_code', { code }),
    storeVersion,
    saveItem: (item) => call('save_item', { item }),
    deleteItem: (id) => call('delete_item', { id }),
    // price: what one unit was sold at, for a sale; left out otherwise.
    adjustStock: (id, change, reason, price) =>
      call('adjust_stock', { id, change, reason, ...(price != null ? { price } : {}) }),
    receiveStock: (lines, reference) => call('receive_stock', { lines, reference }),
    getLog: (id) => call('get_log', { id }),
    getBusiness,
    saveBusiness: (business) => call('save_business', { business }),
    saveLogo: (logo) => call('save_logo', { logo }),
    removeLogo: () => call('remove_logo'),
    // The interface language: one of the seven codes (en, de, fr, es, it,
    // nl, pt-BR), the system's until one is chosen.
    getLanguage,
    saveLanguage: (language) => call('save_language', { language }),
    // The language's words for the page: { language, texts } as
    // rules/i18n.js setCatalog takes them.
    interfaceTexts,
    exportCsv: () => call('export_csv'),
    openUrl: (url) => call('open_url', { url }),
    // Stock count.
    getCount: () => call('get_count'),
    setCount: (id, counted) => call('set_count', { id, counted }),
    removeCountLine: (id) => call('remove_count_line', { id }),
    discardCount: () => call('discard_count'),
    applyCount: (reference) => call('apply_count', { reference }),

    // Backups.
    listBackups: () => call('list_backups'),
    createBackup: () => call('create_backup'),
    restoreBackup: (name) => call('restore_backup', { name }),
    deleteBackup: (name) => call('delete_backup', { name }),
    saveBackupCopy: () => call('save_backup_copy'),
    // Where the backups are kept and for how long; opening that folder.
    backupPlace: () => call('backup_place'),
    openBackupFolder: () => call('open_backup_folder'),
    // The page asks between the two; the core keeps the chosen path.
    chooseBackupFile: () => call('choose_backup_file'),
    restoreChosenFile: () => call('restore_chosen_file'),
    forgetChosenFile: () => call('forget_chosen_file'),

    // Import from CSV.
    chooseImportFile: () => call('choose_import_file'),
    // columns: one field key or null per column (the user's choice), or
    // undefined for the recognised ones; fingerprint: the preview's, so the
    // import writes only what that preview showed; choices: { namesakes:
    // 'update' | 'create', quantities: 'new' | 'all' }, each left out for
    // the default (make new items; quantities as remembered for the file).
    previewImport: (text, fileName, columns, choices) =>
      call('preview_import', { text, file_name: fileName, ...(columns ? { columns } : {}), ...(choices || {}) }),
    importCsv: (text, fileName, columns, fingerprint, choices) =>
      call('import_csv', {
        text,
        file_name: fileName,
        ...(columns ? { columns } : {}),
        ...(fingerprint ? { fingerprint } : {}),
        ...(choices || {}),
      }),

    // The movement journal and corrections.
    listMovements: (filter) => call('list_movements', filter || {}),
    reverseMovement: (id) => call('reverse_movement', { id }),
    undo: (movements) => call('undo', { movements }),
    lastMovements: () => call('last_movements'),
    exportMovementsCsv: (filter) => call('export_movements_csv', filter || {}),

    // What the stock was worth and earned: dates are local days YYYY-MM-DD.
    stockAt: (date) => call('stock_at', { date }),
    // Each day's total stock value alone, [{date, total_value}], in one reading.
    stockValues: (dates) => call('stock_values', { dates }),
    salesReport: (from, to) => call('sales_report', { from, to }),
    slowMovers: (days) => call('slow_movers', { days }),
    stockAgeing: () => call('stock_ageing'),

    // Paper: report is { title, date, blocks: [{ heading, columns: [{ label, right, width }], rows }] }.
    printReport: (report) => call('print_report', { report }),
    // The same report's tables as CSV through the save dialog: the path, or null.
    exportReportCsv: (report) => call('export_report_csv', { report }),

    // Labels: request is { labels: [{ id, copies }], sheet, skip, barcode, price }.
    listLabelSheets: () => call('list_label_sheets'),
    saveLabels: (request) => call('save_labels', request),
    printLabels: (request) => call('print_labels', request),
    saveLabelSheet: (sheet) => call('save_label_sheet', { sheet }),
    deleteLabelSheet: (id) => call('delete_label_sheet', { id }),
    calibrateLabelSheet: (id, x, y) => call('calibrate_label_sheet', { id, x, y }),

    // Purchase orders: order is { id, supplier, note, lines: [{ id, quantity, unit_cost }] };
    // receiving takes lines as receiveStock does ({ id, qty, cost }).
    suggestOrders: () => call('suggest_orders'),
    saveOrder: (order) => call('save_order', { order }),
    listOrders: () => call('list_orders'),
    getOrder: (id) => call('get_order', { id }),
    markOrderSent: (id) => call('mark_order_sent', { id }),
    cancelOrder: (id) => call('cancel_order', { id }),
    receiveOrder: (id, lines, reference) => call('receive_order', { id, lines, reference }),
    saveOrderPdf: (id) => call('save_order_pdf', { id }),
    printOrder: (id) => call('print_order', { id }),
    exportOrderCsv: (id) => call('export_order_csv', { id }),
  });
})();

'use strict';
// The words we set in GTK's file dialogs (the filter's name, the buttons)
// and in the question before a file is replaced are in the interface
// language, read back from the real dialogs through the accessibility bus
// as a screen reader reads them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFile } = require('node:child_process');
const { promisify } = require('node:util');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');

const execFileAsync = promisify(execFile);

// The dialogs on screen: [{ role, title, labels, buttons, choices }].
async function dialogsShown() {
  const { stdout } = await execFileAsync(path.join(__dirname, '..', 'lib', 'dialog-texts.py'));
  return JSON.parse(stdout);
}

async function dialogOf(role) {
  return waitFor(async () => (await dialogsShown()).find((d) => d.role === role), { what: `a ${role} on screen` });
}

// Starts command in the page without waiting; its answer lands in a global.
function start(command, done) {
  window.dialogAnswer = undefined;
  window.corvantisBridge.invoke(command).then(
    (value) => { window.dialogAnswer = { ok: value }; },
    (error) => { window.dialogAnswer = { err: error }; },
  );
  done();
}

test('the file dialogs and the question before replacing speak the interface language', async (t) => {
  const app = await launch({ extraEnv: { NO_AT_BRIDGE: '0' } });
  t.after(() => app.quit());
  const outDir = fs.mkdtempSync(path.join(app.home.root, 'Ablage-'));
  await app.ok('save_item', { item: { name: 'Bolt', sku: 'B-1', quantity: 3 } });
  await app.ok('save_language', { language: 'de' });
  const german = (await app.ok('interface_texts', { language: 'de' })).texts;
  const de = (text) => {
    assert.ok(typeof german[text] === 'string' && german[text] !== text, `German for ${text}`);
    return german[text];
  };
  // A button as it is read: GTK's mark of its Alt letter is not.
  const button = (text) => de(text).replace('_', '');

  await t.test('the save dialog: its filter and buttons', async () => {
    const target = path.join(outDir, 'Bestand.csv');
    fs.writeFileSync(target, 'old\n');
    const before = await visibleWindows();
    await app.asyncScript(start, 'export_csv');
    const chooser = await waitForNewWindow(before);
    const dialog = await dialogOf('file chooser');
    assert.ok(dialog.buttons.includes(button('_Save')), JSON.stringify(dialog.buttons));
    assert.ok(dialog.buttons.includes(button('_Cancel')), JSON.stringify(dialog.buttons));
    assert.ok(!dialog.buttons.includes('Save') && !dialog.buttons.includes('Cancel'), JSON.stringify(dialog.buttons));
    assert.ok(dialog.choices.includes(de('CSV')), JSON.stringify(dialog.choices));

    // A name typed without its extension is asked about here, not by GTK.
    await xdotool('key', 'ctrl+a');
    await xdotool('type', '--delay', '10', path.join(outDir, 'Bestand'));
    await xdotool('key', 'Return');
    const question = await waitForNewWindow([...before, chooser], { minSize: 100 });
    const asked = await dialogOf('alert');
    assert.deepEqual(asked.labels, [
      de('A file named “{name}” already exists. Do you want to replace it?').replace('{name}', 'Bestand.csv'),
      de('The file already exists in “{folder}”. Replacing it will overwrite its contents.').replace(
        '{folder}',
        path.basename(outDir),
      ),
    ]);
    assert.deepEqual(asked.buttons, [button('_Cancel'), button('_Replace')]);

    // Cancel leads back to the save dialog, and Escape there ends it.
    await xdotool('key', 'Escape');
    await waitFor(async () => !(await visibleWindows()).includes(question), { what: 'the question to close' });
    await waitForNewWindow(before);
    await xdotool('key', 'Escape');
    assert.deepEqual(await waitFor(() => app.script(() => window.dialogAnswer), { what: 'the answer' }), { ok: null });
    assert.equal(fs.readFileSync(target, 'utf8'), 'old\n');
  });

  await t.test("the open dialog: a backup's filter and buttons", async () => {
    const before = await visibleWindows();
    await app.asyncScript(start, 'choose_backup_file');
    await waitForNewWindow(before);
    const dialog = await dialogOf('file chooser');
    assert.ok(dialog.buttons.includes(button('_Open')), JSON.stringify(dialog.buttons));
    assert.ok(dialog.buttons.includes(button('_Cancel')), JSON.stringify(dialog.buttons));
    assert.ok(dialog.choices.includes(de('Inventory backup')), JSON.stringify(dialog.choices));
    await xdotool('key', 'Escape');
    assert.deepEqual(await waitFor(() => app.script(() => window.dialogAnswer), { what: 'the answer' }), { ok: null });
  });
});

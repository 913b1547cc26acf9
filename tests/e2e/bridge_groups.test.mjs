// The host's command groups as the page reaches them through window.__BRIDGE__ in the real program:
// path lookups, text files, folders, the shell's open command and the native dialogs.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, inPage, invoke, sh, waitFor } from './harness.mjs';
import { dismissMessageBox, onDisplay, windowTitled } from './page_helpers.mjs';
import { distanceFromIcon, messageBoxParts } from './window_pixels.mjs';

/**
 * Types into a dialog as a user would. GTK drops key events sent to a window directly, so the
 * dialog is activated and the keys go through the X test extension to whatever has the focus.
 */
async function answerWithKeys(windowId, text) {
  await sh('xdotool', ['windowactivate', '--sync', windowId]).catch(() => {});
  await waitFor(async () => (await sh('xdotool', ['getactivewindow'])).trim() === windowId, { what: 'the dialog to take the focus' });
  if (text !== undefined) {
    await sh('xdotool', ['key', 'ctrl+a']);
    await sh('xdotool', ['type', '--delay', '20', text]);
  }
  await sh('xdotool', ['key', 'Return']);
}

/** Calls `window.__BRIDGE__.<group>.<fn>(...args)` in the page. */
function bridge(driver, group, fn, ...args) {
  return inPage(driver, `const [group, fn, list] = args; return window.__BRIDGE__[group][fn](...list);`,
    group, fn, args);
}

describe('the bridge groups', () => {
  let session;
  let home;
  let driver;
  const opened = () => join(home.home, 'opened.txt');

  before(async () => {
    home = makeHome();
    // A stand-in browser: the default handler of https addresses writes what it was given.
    const handler = join(home.home, 'browser.sh');
    writeFileSync(handler, `#!/bin/sh\nprintf '%s' "$1" > '${opened()}'\n`);
    chmodSync(handler, 0o755);
    mkdirSync(join(home.dataHome, 'applications'), { recursive: true });
    writeFileSync(join(home.dataHome, 'applications', 'test-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test Browser\nExec=${handler} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n');
    writeFileSync(join(home.configHome, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/https=test-browser.desktop\nx-scheme-handler/http=test-browser.desktop\n');
    session = await launch({ home });
    driver = session.driver;
  });
  after(() => session?.quit());

  test('path lookups name the Documents and application data folders and join with a slash', async () => {
    assert.deepEqual(await bridge(driver, 'path', 'documentDir'), { value: home.documents });
    assert.deepEqual(await bridge(driver, 'path', 'appDataDir'), { value: home.appData });
    assert.deepEqual(await bridge(driver, 'path', 'join', home.documents, 'passwords.json'),
      { value: `${home.documents}/passwords.json` });
    assert.deepEqual(await bridge(driver, 'path', 'join', `${home.documents}/`, 'passwords.json'),
      { value: `${home.documents}/passwords.json` });
  });

  test('a text written to Documents reads back unchanged and only its owner may read it', async () => {
    const path = join(home.documents, 'passwords.json');
    const text = '[\n  {\n    "service": "銀行",\n    "memo": "é \\" 😀"\n  }\n]';
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', path, text), { value: null });
    assert.deepEqual(readFileSync(path), Buffer.from(text, 'utf8'));
    assert.equal(statSync(path).mode & 0o777, 0o600);
    assert.deepEqual(await bridge(driver, 'fs', 'readTextFile', path), { value: text });
  });

  test('refusals and failures reach the page with their texts', async () => {
    const nested = join(home.documents, 'sub', 'passwords.json');
    mkdirSync(join(home.documents, 'sub'), { recursive: true });
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', nested, 'x'), { error: `forbidden path: ${nested}` });

    const blocked = join(home.documents, 'blocked.json');
    mkdirSync(blocked);
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', blocked, 'x'),
      { error: `failed to open file at path: ${blocked} with error: Is a directory` });

    const missing = join(home.documents, 'missing.json');
    assert.deepEqual(await bridge(driver, 'fs', 'readTextFile', missing),
      { error: `failed to open file at path: ${missing} with error: No such file or directory` });

    assert.deepEqual(await invoke(driver, 'plugin:path|resolve_directory', { directory: 99 }),
      { error: 'invalid args `directory` for command `resolve_directory`: invalid value: integer `99`, expected a base directory code' });
  });

  test('the application data folder is made one level deep, privately, and then exists', async () => {
    // The page makes the folder and its settings file at start; take them away again.
    await waitFor(async () => existsSync(join(home.appData, 'config.json')), { what: 'the page to write its settings' });
    rmSync(home.appData, { recursive: true, force: true });
    assert.deepEqual(await bridge(driver, 'fs', 'exists', home.appData), { value: false });
    assert.deepEqual(await bridge(driver, 'fs', 'mkdir', home.appData), { value: null });
    assert.deepEqual(await bridge(driver, 'fs', 'exists', home.appData), { value: true });
    assert.equal(statSync(home.appData).mode & 0o777, 0o700);
    const config = join(home.appData, 'config.json');
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', config, '{\n  "theme": "dark"\n}'), { value: null });
    assert.deepEqual(await bridge(driver, 'fs', 'exists', config), { value: true });

    const deep = join(home.appData, 'a', 'b');
    assert.deepEqual(await bridge(driver, 'fs', 'mkdir', deep),
      { error: `failed to create directory at path: ${deep} with error: No such file or directory` });
    const inDocuments = join(home.documents, 'folder');
    assert.deepEqual(await bridge(driver, 'fs', 'mkdir', inDocuments), { error: `forbidden path: ${inDocuments}` });
  });

  test('shell open hands an https address to the default browser and refuses a file address', async () => {
    const address = 'https://donate.example/keplin?x=1';
    assert.deepEqual(await bridge(driver, 'shell', 'open', address), { value: null });
    await waitFor(async () => existsSync(opened()) && readFileSync(opened(), 'utf8') === address,
      { what: 'the test browser to be started' });
    assert.deepEqual(await bridge(driver, 'shell', 'open', 'file:///etc/passwd'),
      { error: 'the address is not allowed to be opened: file:///etc/passwd' });
  });

  test('a file chosen in the save dialog becomes writable wherever it lies', async () => {
    const elsewhere = join(home.home, 'elsewhere');
    mkdirSync(elsewhere, { recursive: true });
    const chosen = join(elsewhere, 'backup.csv');
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', chosen, 'x'), { error: `forbidden path: ${chosen}` });

    await driver.executeScript(`window.__saved = undefined;
      window.__BRIDGE__.dialog.save({ filters: [{ name: 'CSV', extensions: ['csv'] }], defaultPath: 'accounts.csv' })
        .then((path) => { window.__saved = { path }; }, (error) => { window.__saved = { error: String(error) }; });`);
    const dialog = await windowTitled(session.pid, 'Save File');
    // Typed without its extension: the first filter's extension completes it.
    await answerWithKeys(dialog, join(elsewhere, 'backup'));
    const saved = await waitFor(() => driver.executeScript('return window.__saved'), { what: 'the save answer' });
    assert.deepEqual(saved, { path: chosen });

    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', chosen, '"サービス名"\n'), { value: null });
    assert.equal(readFileSync(chosen, 'utf8'), '"サービス名"\n');
    const neighbour = join(elsewhere, 'other.csv');
    assert.deepEqual(await bridge(driver, 'fs', 'writeTextFile', neighbour, 'x'), { error: `forbidden path: ${neighbour}` });
  });

  test('an alert shows a message box titled keplin that answers once closed', async () => {
    await driver.executeScript(`window.__closed = false;
      window.__BRIDGE_INTERNALS__.invoke('plugin:dialog|message', { message: 'インポートが完了しました' })
        .then(() => { window.__closed = true; });`);
    const box = await windowTitled(session.pid, 'keplin');
    assert.equal(await driver.executeScript('return window.__closed'), false);
    await answerWithKeys(box);
    await waitFor(() => driver.executeScript('return window.__closed'), { what: 'the message answer' });
  });

  // The desktop's icons for each kind of box, as its icon theme draws them at dialog size.
  const icons = ['dialog-information', 'dialog-warning', 'dialog-error'];
  const iconFile = (name) => `/usr/share/icons/Adwaita/48x48/legacy/${name}.png`;
  const messageBoxes = [
    { what: "the page's alert", show: 'alert(text);', icon: 'dialog-information' },
    { what: 'a warning', show: "window.__BRIDGE__.dialog.message(text, { kind: 'warning' });", icon: 'dialog-warning' },
    { what: 'an error', show: "window.__BRIDGE__.dialog.message(text, { kind: 'error' });", icon: 'dialog-error' },
  ];

  for (const { what, show, icon } of messageBoxes) {
    test(`${what} shows the icon ${icon} left of its text, taller than the text's line`, async () => {
      await driver.executeScript(`const text = arguments[0]; ${show}`, 'エクスポートが完了しました');
      const box = await windowTitled(session.pid, 'keplin');
      try {
        // A box just mapped may not be drawn yet: read it again until its text, the rightmost part
        // and wider than any icon, shows above its button.
        const { parts } = await waitFor(async () => {
          const read = await messageBoxParts(box, onDisplay(session.pid));
          return read.buttonRow && read.parts.at(-1)?.width > 64 ? read : undefined;
        }, { what: 'the message box to show its text above its button' });
        const text = parts.at(-1);
        assert.equal(parts.length, 2, `one mark left of the text: parts at ${parts.map((part) => part.left).join(', ')}`);
        const [mark] = parts;
        assert.ok(mark.height >= 2 * text.height, `the mark (${mark.height} px) is taller than the text's line (${text.height} px)`);
        const distances = await Promise.all(icons.map((name) => distanceFromIcon(mark, iconFile(name))));
        assert.ok(Number.isFinite(Math.min(...distances)), "the mark is one of the desktop's icons");
        assert.equal(icons[distances.indexOf(Math.min(...distances))], icon);
      } finally {
        await dismissMessageBox(session.pid);
      }
    });
  }
});

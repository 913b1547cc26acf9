// The permission table and the path scopes as the page meets them through the bridge of the real
// program: which commands pass the check, which paths the file commands admit, and that no path
// form (a climb out, a link, a NUL, letter case) gets a file outside the granted folders.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, inPage, invoke, sh, waitFor } from './harness.mjs';
import { windowTitled } from './page_helpers.mjs';

const FORBIDDEN = 'forbidden path: ';

/** Calls `window.__BRIDGE__.fs.<fn>(...args)` in the page: `{ value }` or `{ error }`. */
function fs(driver, fn, ...args) {
  return inPage(driver, 'const [fn, list] = args; return window.__BRIDGE__.fs[fn](...list);', fn, args);
}

/**
 * Answers a file dialog with a typed path and waits for the page to get the answer. GTK drops keys
 * sent to a window directly, so the dialog is activated and the keys go to whatever has the focus;
 * another program's window may take it in between, hence the retries.
 */
async function answerDialog(driver, windowId, path, answered) {
  for (let attempt = 0; ; attempt++) {
    await sh('xdotool', ['windowactivate', '--sync', windowId]).catch(() => {});
    const focused = async () => (await sh('xdotool', ['getactivewindow']).catch(() => '')).trim() === windowId;
    if (await focused()) await sh('xdotool', ['key', 'ctrl+a']);
    if (await focused()) await sh('xdotool', ['type', '--delay', '5', path]);
    if (await focused()) await sh('xdotool', ['key', 'Return']);
    const answer = await waitFor(answered, { timeout: 3000, what: 'the dialog answer' }).catch(() => undefined);
    if (answer || attempt === 4) return answer;
  }
}

describe('permission checks through the bridge', () => {
  let session;
  let driver;
  let home;

  before(async () => {
    session = await launch();
    ({ driver, home } = session);
    // The page makes the application data folder at start; the tests below need it in place.
    await waitFor(async () => existsSync(join(home.appData, 'config.json')), { what: 'the page to write its settings' });
  });
  after(() => session?.quit());

  test('passwords.json directly in Documents is writable before it exists and after', async () => {
    const mirror = join(home.documents, 'passwords.json');
    assert.equal(existsSync(mirror), false);
    for (const text of ['[]', '[\n  {\n    "service": "a"\n  }\n]']) {
      assert.deepEqual(await fs(driver, 'writeTextFile', mirror, text), { value: null });
      assert.equal(readFileSync(mirror, 'utf8'), text);
    }
  });

  test('a file in a subfolder of Documents is refused until it is chosen in the save dialog', async () => {
    mkdirSync(join(home.documents, 'sub'), { recursive: true });
    const chosen = join(home.documents, 'sub', 'backup.csv');
    const neighbour = join(home.documents, 'sub', 'other.csv');
    for (const path of [chosen, neighbour]) {
      assert.deepEqual(await fs(driver, 'writeTextFile', path, 'x'), { error: FORBIDDEN + path });
      assert.equal(existsSync(path), false);
    }

    await driver.executeScript(`window.__saved = undefined;
      window.__BRIDGE__.dialog.save({ filters: [{ name: 'CSV', extensions: ['csv'] }], defaultPath: 'accounts.csv' })
        .then((path) => { window.__saved = { path }; }, (error) => { window.__saved = { error: String(error) }; });`);
    const answered = () => driver.executeScript('return window.__saved');
    assert.deepEqual(await answerDialog(driver, await windowTitled(session.pid, 'Save File'), chosen, answered),
      { path: chosen });

    assert.deepEqual(await fs(driver, 'writeTextFile', chosen, '"ID"\n'), { value: null });
    assert.deepEqual(await fs(driver, 'readTextFile', chosen), { value: '"ID"\n' });
    // Only the chosen file joins the scope, not its folder.
    assert.deepEqual(await fs(driver, 'writeTextFile', neighbour, 'x'), { error: FORBIDDEN + neighbour });
  });

  test('the application data folder may be tested and made; a folder in Documents may not be made', async () => {
    const made = join(home.appData, 'made');
    const present = join(home.documents, 'present.txt');
    writeFileSync(present, '');
    const cases = [
      ['exists', home.appData, { value: true }],
      ['exists', made, { value: false }],
      ['mkdir', made, { value: null }],
      ['exists', made, { value: true }],
      ['exists', present, { value: true }],
      ['mkdir', join(home.documents, 'folder'), { error: FORBIDDEN + join(home.documents, 'folder') }],
      ['exists', join(home.documents, 'sub', 'unchosen.csv'), { error: FORBIDDEN + join(home.documents, 'sub', 'unchosen.csv') }],
    ];
    for (const [fn, path, expected] of cases) {
      assert.deepEqual(await fs(driver, fn, path), expected, `${fn} ${path}`);
    }
    assert.equal(existsSync(join(home.documents, 'folder')), false);
  });

  test('a text file directly in Documents is readable without a dialog; one below it is not', async () => {
    const direct = join(home.documents, 'notes.txt');
    const below = join(home.documents, 'sub', 'notes.txt');
    mkdirSync(join(home.documents, 'sub'), { recursive: true });
    writeFileSync(direct, 'メモ\n');
    writeFileSync(below, 'hidden');
    assert.deepEqual(await fs(driver, 'readTextFile', direct), { value: 'メモ\n' });
    assert.deepEqual(await fs(driver, 'readTextFile', below), { error: FORBIDDEN + below });
  });

  test('commands pass or fail the check by their exact key', async () => {
    const kept = join(home.documents, 'kept.json');
    writeFileSync(kept, '[]');
    const cases = [
      ['plugin:dialog|confirm', { message: 'x' }, { error: 'Command plugin:dialog|confirm not allowed by ACL' }],
      ['plugin:opener|open_url', { url: 'https://example.com' }, { error: 'Command plugin:opener|open_url not allowed by ACL' }],
      ['plugin:opener|open_path', { path: '/tmp' }, { error: 'Command plugin:opener|open_path not allowed by ACL' }],
      ['plugin:fs|delete_everything', {}, { error: 'Command plugin:fs|delete_everything not allowed by ACL' }],
      ['plugin:FS|exists', { path: '/tmp' }, { error: 'Command plugin:FS|exists not allowed by ACL' }],
      // Granted names that no handler answers.
      ['plugin:fs|scope-app-index', {}, { error: 'Command scope-app-index not found' }],
      ['plugin:fs|scope-app-recursive', {}, { error: 'Command scope-app-recursive not found' }],
      ['plugin:fs|watch', {}, { error: 'Command watch not found' }],
      ['plugin:window|title', {}, { error: 'Command title not found' }],
      // Granted, yet only for the application data folder.
      ['plugin:fs|remove', { path: kept }, { error: FORBIDDEN + kept }],
      ['greet', { name: 'acl' }, { value: "Hello, acl! You've been greeted from C++!" }],
    ];
    for (const [command, args, expected] of cases) {
      assert.deepEqual(await invoke(driver, command, args), expected, command);
    }
    assert.equal(existsSync(kept), true);
  });

  test('letter case in a path does not matter for admission', async () => {
    const upper = home.appData.replace('com.tolvi.keplin', 'COM.TOLVI.KEPLIN');
    // Linux names are case-sensitive, so an admitted path to a folder that is not there fails
    // afterwards with the system's text, never with a refusal.
    const lowerDocuments = join(home.home, 'documents', 'passwords.json');
    const cases = [
      ['writeTextFile', [join(home.documents, 'PASSWORDS.JSON'), '[]'], { value: null }],
      ['writeTextFile', [join(home.documents, 'Passwords.Json'), '[]'], { value: null }],
      ['exists', [upper], { value: false }],
      ['exists', [join(upper, 'CONFIG.JSON')], { value: false }],
      ['writeTextFile', [lowerDocuments, '[]'],
        { error: `failed to open file at path: ${lowerDocuments} with error: No such file or directory` }],
    ];
    for (const [fn, args, expected] of cases) {
      assert.deepEqual(await fs(driver, fn, ...args), expected, `${fn} ${args[0]}`);
    }
  });

  test('no path form reaches a file outside the granted folders', async () => {
    const outside = join(home.home, 'outside');
    mkdirSync(outside, { recursive: true });
    const secret = join(outside, 'secret.txt');
    writeFileSync(secret, 'secret');
    writeFileSync(join(home.home, 'x'), 'home');
    symlinkSync(secret, join(home.documents, 'link.txt'));
    symlinkSync(join(outside, 'made-through-link.txt'), join(home.documents, 'dangling.txt'));
    symlinkSync(outside, join(home.documents, 'linked-folder'));
    symlinkSync(outside, join(home.appData, 'linked-folder'));

    const D = home.documents;
    const A = home.appData;
    const cases = [
      ['writeTextFile', `${D}/../x`],
      ['writeTextFile', `${D}/../y`],
      ['writeTextFile', `${D}/link.txt`],
      ['writeTextFile', `${D}/dangling.txt`],
      ['writeTextFile', `${D}/linked-folder/new.txt`],
      ['writeTextFile', `${D}/pass\u0000words.json`],
      ['readTextFile', `${D}/link.txt`],
      ['readTextFile', `${D}/../x`],
      ['exists', `${D}/../x`],
      ['exists', `${D}/a\u0000b`],
      ['mkdir', `${D}/../made`],
      // Everything below the application data folder is granted, so a climb out of it matters most.
      ['writeTextFile', `${A}/../escape.json`],
      ['writeTextFile', `${A}/made/../../escape.json`],
      ['writeTextFile', `${A}/linked-folder/new.txt`],
      ['readTextFile', `${A}/../../../.config/user-dirs.dirs`],
      ['mkdir', `${A}/../made`],
      ['mkdir', `${A}/linked-folder/made`],
    ];
    for (const [fn, path] of cases) {
      const args = fn === 'writeTextFile' ? [path, 'overwritten'] : [path];
      assert.deepEqual(await fs(driver, fn, ...args), { error: FORBIDDEN + path }, `${fn} ${JSON.stringify(path)}`);
    }
    assert.equal(readFileSync(secret, 'utf8'), 'secret');
    assert.equal(readFileSync(join(home.home, 'x'), 'utf8'), 'home');
    for (const made of [join(outside, 'made-through-link.txt'), join(outside, 'new.txt'), join(outside, 'made'),
      join(home.home, 'y'), join(home.home, 'made'), join(home.dataHome, 'escape.json'), join(home.dataHome, 'made')]) {
      assert.equal(existsSync(made), false, `${made} was created`);
    }
  });

  test('a page not served from the embedded files cannot use the bridge', async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><title>elsewhere</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const target = join(home.documents, 'from-elsewhere.json');
    try {
      await driver.get(`http://127.0.0.1:${server.address().port}/`);
      await waitFor(async () => (await driver.executeScript('return document.title')) === 'elsewhere',
        { what: 'the outside page' });
      const calls = [
        await fs(driver, 'writeTextFile', target, '[]'),
        await invoke(driver, 'plugin:fs|exists', { path: home.documents }),
        await invoke(driver, 'plugin:path|resolve_directory', { directory: 6 }),
      ];
      for (const result of calls) assert.ok('error' in result, JSON.stringify(result));
      assert.equal(existsSync(target), false);
    } finally {
      await driver.get('app://localhost/');
      server.close();
    }
  });
});

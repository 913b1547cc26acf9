import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePage, jsonAnswer, bytesAnswer } from './page.mjs';

const loaded = (options) => makePage(options).bootstrap().apis();

test('the core script creates the bridge with its modules', () => {
  const bridge = loaded().window.__BRIDGE__;
  for (const name of ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'path', 'tray', 'webview',
                      'webviewWindow', 'window', 'dialog', 'fs', 'opener', 'shell']) {
    assert.ok(bridge[name], name);
  }
});

test('path lookups send their directory codes', async () => {
  const cases = [
    ['documentDir', [], 'plugin:path|resolve_directory', { directory: 6 }],
    ['appDataDir', [], 'plugin:path|resolve_directory', { directory: 14 }],
    ['homeDir', [], 'plugin:path|resolve_directory', { directory: 21 }],
    ['templateDir', [], 'plugin:path|resolve_directory', { directory: 23 }],
    ['resolveResource', ['a.txt'], 'plugin:path|resolve_directory', { directory: 11, path: 'a.txt' }],
    ['join', ['/home/u/Documents', 'passwords.json'], 'plugin:path|join', { paths: ['/home/u/Documents', 'passwords.json'] }],
    ['resolve', ['a', '..', 'b'], 'plugin:path|resolve', { paths: ['a', '..', 'b'] }],
    ['normalize', ['/a/./b'], 'plugin:path|normalize', { path: '/a/./b' }],
    ['dirname', ['/a/b'], 'plugin:path|dirname', { path: '/a/b' }],
    ['extname', ['/a/b.csv'], 'plugin:path|extname', { path: '/a/b.csv' }],
    ['basename', ['/a/b.csv', '.csv'], 'plugin:path|basename', { path: '/a/b.csv', ext: '.csv' }],
    ['isAbsolute', ['/a'], 'plugin:path|is_absolute', { path: '/a' }],
  ];
  for (const [name, args, command, sent] of cases) {
    const page = loaded({ answer: () => jsonAnswer('/answer') });
    assert.equal(await page.window.__BRIDGE__.path[name](...args), '/answer', name);
    assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/' + command, name);
    assert.deepEqual(page.last().json(), sent, name);
  }
});

test('every base directory has a lookup, with codes 1 to 23', async () => {
  const page = loaded();
  const path = page.window.__BRIDGE__.path;
  const codes = Object.values(path.BaseDirectory).sort((a, b) => a - b);
  assert.deepEqual(codes, Array.from({ length: 23 }, (_, i) => i + 1));
  const lookups = Object.keys(path).filter((k) => k.endsWith('Dir'));
  assert.equal(lookups.length, 23);
  const sent = [];
  for (const name of lookups) {
    await path[name]();
    sent.push(page.last().json().directory);
  }
  assert.deepEqual(sent.sort((a, b) => a - b), codes);
});

test('app queries use their command keys', async () => {
  const cases = [['getName', 'name'], ['getVersion', 'version'], ['getIdentifier', 'identifier'],
                 ['getBundleType', 'bundle_type'], ['getTernVersion', 'tern_version']];
  for (const [name, command] of cases) {
    const page = loaded({ answer: () => jsonAnswer('keplin') });
    assert.equal(await page.window.__BRIDGE__.app[name](), 'keplin');
    assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:app|' + command);
  }
});

test('writeTextFile sends UTF-8 bytes, the encoded path, and `undefined` for absent options', async () => {
  const page = loaded();
  const target = '/home/ユーザー/Documents/passwords.json';
  assert.equal(await page.window.__BRIDGE__.fs.writeTextFile(target, '[\n  "é あ"\n]'), null);
  const request = page.last();
  assert.equal(decodeURIComponent(request.url), 'ipc://localhost/plugin:fs|write_text_file');
  assert.equal(request.headers.get('Content-Type'), 'application/octet-stream');
  assert.equal(request.headers.get('path'), encodeURIComponent(target));
  assert.equal(request.headers.get('options'), 'undefined');
  assert.deepEqual(Array.from(request.body), Array.from(Buffer.from('[\n  "é あ"\n]', 'utf8')));

  await page.window.__BRIDGE__.fs.writeTextFile('/a', '', { append: true });
  assert.equal(page.last().headers.get('options'), '{"append":true}');
  assert.equal(page.last().body.length, 0);
});

test('readTextFile decodes UTF-8, drops the byte-order mark and replaces malformed bytes', async () => {
  const bytes = [0xef, 0xbb, 0xbf, ...Buffer.from('"サービス名",a\n', 'utf8'), 0xff, 0x41, 0xc3];
  const page = loaded({ answer: () => bytesAnswer(bytes) });
  const text = await page.window.__BRIDGE__.fs.readTextFile('/tmp/in.csv');
  assert.equal(text, '"サービス名",a\n\uFFFDA\uFFFD');
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:fs|read_text_file');
  assert.deepEqual(page.last().json(), { path: '/tmp/in.csv' });
});

test('fs forwarding functions send their command keys and arguments', async () => {
  const cases = [
    ['exists', ['/a'], 'exists', { path: '/a' }],
    ['mkdir', ['/a'], 'mkdir', { path: '/a' }],
    ['mkdir', ['/a', { recursive: true }], 'mkdir', { path: '/a', options: { recursive: true } }],
    ['remove', ['/a'], 'remove', { path: '/a' }],
    ['rename', ['/a', '/b'], 'rename', { oldPath: '/a', newPath: '/b' }],
    ['copyFile', ['/a', '/b'], 'copy_file', { fromPath: '/a', toPath: '/b' }],
    ['readDir', ['/a'], 'read_dir', { path: '/a' }],
    ['truncate', ['/a', 3], 'truncate', { path: '/a', len: 3 }],
    ['size', ['/a'], 'size', { path: '/a' }],
  ];
  for (const [name, args, command, sent] of cases) {
    const page = loaded({ answer: () => jsonAnswer(true) });
    assert.equal(await page.window.__BRIDGE__.fs[name](...args), true, name);
    assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:fs|' + command, name);
    assert.deepEqual(page.last().json(), sent, name);
  }
});

test('readFile answers a Uint8Array, writeFile sends raw bytes', async () => {
  const page = loaded({ answer: () => bytesAnswer([1, 2, 3]) });
  const read = await page.window.__BRIDGE__.fs.readFile('/a');
  assert.ok(read instanceof Uint8Array);
  assert.deepEqual(Array.from(read), [1, 2, 3]);
  await page.window.__BRIDGE__.fs.writeFile('/b', new Uint8Array([9]));
  assert.deepEqual(Array.from(page.last().body), [9]);
  assert.equal(page.last().headers.get('path'), '%2Fb');
});

test('dialog, opener and shell calls carry their arguments', async () => {
  const filters = [{ name: 'CSV', extensions: ['csv'] }];
  const cases = [
    [(b) => b.dialog.open({ multiple: false, filters }), 'plugin:dialog|open', { options: { multiple: false, filters } }],
    [(b) => b.dialog.save({ filters, defaultPath: 'accounts.csv' }), 'plugin:dialog|save',
     { options: { filters, defaultPath: 'accounts.csv' } }],
    [(b) => b.dialog.message('done'), 'plugin:dialog|message', { message: 'done' }],
    [(b) => b.dialog.message('done', 'keplin'), 'plugin:dialog|message', { message: 'done', title: 'keplin' }],
    [(b) => b.shell.open('https://example.test/donate'), 'plugin:shell|open', { path: 'https://example.test/donate' }],
    [(b) => b.shell.open('/a.txt', 'gedit'), 'plugin:shell|open', { path: '/a.txt', with: 'gedit' }],
    [(b) => b.opener.openUrl('https://a.test'), 'plugin:opener|open_url', { url: 'https://a.test' }],
    [(b) => b.opener.openPath('/a'), 'plugin:opener|open_path', { path: '/a' }],
    [(b) => b.opener.revealItemInDir('/a'), 'plugin:opener|reveal_item_in_dir', { path: '/a' }],
    [(b) => b.shell.Command.create('ls', ['-l']).execute(), 'plugin:shell|execute',
     { program: 'ls', args: ['-l'], options: {} }],
  ];
  for (const [call, command, sent] of cases) {
    const page = loaded({ answer: () => jsonAnswer('/chosen/file.csv') });
    assert.equal(await call(page.window.__BRIDGE__), '/chosen/file.csv', command);
    assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/' + command);
    assert.deepEqual(page.last().json(), sent, command);
  }
});

test('group properties are fixed', () => {
  const bridge = loaded().window.__BRIDGE__;
  for (const name of ['dialog', 'fs', 'opener', 'shell']) {
    const descriptor = Object.getOwnPropertyDescriptor(bridge, name);
    assert.equal(descriptor.writable, false, name);
    assert.equal(descriptor.configurable, false, name);
    assert.throws(() => { 'use strict'; bridge[name] = {}; }, TypeError);
    assert.throws(() => { 'use strict'; bridge[name].open = () => 1; }, TypeError);
  }
});

test('without the core script the group scripts leave no bridge', () => {
  const page = makePage().bootstrap().apis(['api/dialog.js', 'api/fs.js', 'api/opener.js', 'api/shell.js']);
  assert.equal(page.window.__BRIDGE__, undefined);
});

test('a mock handler answers instead of the host', async () => {
  const page = loaded();
  const bridge = page.window.__BRIDGE__;
  bridge.mocks.mockIPC((cmd, args) => ({ cmd, args }));
  assert.deepEqual(await bridge.path.documentDir(), { cmd: 'plugin:path|resolve_directory', args: { directory: 6 } });
  bridge.mocks.clearMocks();
  await bridge.path.documentDir();
  assert.equal(page.requests.length, 1);
});

test('event listeners register a callback and unlisten with the answered id', async () => {
  const page = loaded({ answer: () => jsonAnswer(42) });
  const seen = [];
  const stop = await page.window.__BRIDGE__.event.listen('ping', (e) => seen.push(e));
  const { handler, event, target } = page.last().json();
  assert.equal(event, 'ping');
  assert.deepEqual(target, { kind: 'Any' });
  page.window.__BRIDGE_INTERNALS__.runCallback(handler, { payload: 1 });
  await stop();
  assert.deepEqual(page.last().json(), { event: 'ping', eventId: 42 });
  page.window.__BRIDGE_INTERNALS__.runCallback(handler, { payload: 2 });
  assert.deepEqual(seen, [{ payload: 1 }]);
});

test('window functions address the current window by label', async () => {
  const page = makePage({ answer: () => jsonAnswer(null) }).bootstrap('k', 'main').apis();
  const current = page.window.__BRIDGE__.window.getCurrentWindow();
  assert.equal(current.label, 'main');
  await current.isMaximized();
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:window|is_maximized');
  assert.deepEqual(page.last().json(), { label: 'main' });
  await current.setSize(new page.window.__BRIDGE__.dpi.LogicalSize(450, 500));
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:window|set_size');
  assert.deepEqual(page.last().json(), { label: 'main', value: { Logical: { width: 450, height: 500 } } });
});

test('readTextFileLines yields each answered line until null', async () => {
  const answers = [7, 'first', 'second', null];
  const page = loaded({ answer: () => jsonAnswer(answers.shift()) });
  const lines = [];
  for await (const line of await page.window.__BRIDGE__.fs.readTextFileLines('/a.txt')) lines.push(line);
  assert.deepEqual(lines, ['first', 'second']);
  assert.deepEqual(page.requests.map((r) => decodeURIComponent(r.url).split('|')[1]),
                   ['read_text_file_lines', 'read_text_file_lines_next', 'read_text_file_lines_next',
                    'read_text_file_lines_next']);
  assert.deepEqual(page.last().json(), { rid: 7 });
});

test('a file handle reads into the buffer and writes with its id in a header', async () => {
  const answers = [() => jsonAnswer(3), () => bytesAnswer([5, 6]), () => bytesAnswer([]), () => jsonAnswer(2),
                   () => jsonAnswer(null)];
  const page = loaded({ answer: () => answers.shift()() });
  const file = await page.window.__BRIDGE__.fs.open('/a.bin', { read: true, write: true });
  assert.equal(file.rid, 3);
  const buffer = new Uint8Array(4);
  assert.equal(await file.read(buffer), 2);
  assert.deepEqual(page.last().json(), { rid: 3, len: 4 });
  assert.deepEqual(Array.from(buffer), [5, 6, 0, 0]);
  assert.equal(await file.read(buffer), null);
  assert.equal(await file.write(new Uint8Array([1, 2])), 2);
  assert.equal(page.last().headers.get('rid'), '3');
  assert.deepEqual(Array.from(page.last().body), [1, 2]);
  assert.ok(file instanceof page.window.__BRIDGE__.core.Resource);
  await file.close();
  assert.equal(decodeURIComponent(page.last().url), 'ipc://localhost/plugin:resources|close');
  assert.deepEqual(page.last().json(), { rid: 3 });
});

import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  launch, invoke, inPage, makeHome, environmentFor, keplinBinary, windowsOf, windowSize, sh, waitFor,
} from './harness.mjs';

describe('the window', () => {
  let session;
  let windowId;
  before(async () => {
    session = await launch();
    [windowId] = await windowsOf(session.pid, { name: 'Keplin' });
  });
  after(() => session?.quit());

  test('is titled Keplin and opens at 800 × 600', async () => {
    assert.equal((await sh('xdotool', ['getwindowname', windowId])).trim(), 'Keplin');
    assert.deepEqual(await windowSize(windowId), { width: 800, height: 600 });
  });

  test('stays within 450 × 500 and 1000 × 900 when resized', async () => {
    const cases = [
      { asked: [300, 300], expected: { width: 450, height: 500 } },
      { asked: [2000, 2000], expected: { width: 1000, height: 900 } },
      { asked: [700, 650], expected: { width: 700, height: 650 } },
    ];
    for (const { asked, expected } of cases) {
      await sh('xdotool', ['windowsize', windowId, String(asked[0]), String(asked[1])]);
      const size = await waitFor(async () => {
        const now = await windowSize(windowId);
        return now.width === expected.width && now.height === expected.height ? now : undefined;
      }, { timeout: 5000, what: `size ${JSON.stringify(expected)}` }).catch(() => windowSize(windowId));
      assert.deepEqual(size, expected, `asked ${asked}`);
    }
  });

  test('gives the page the host bridge with its groups, fixed in place', async () => {
    const found = await session.driver.executeScript(`
      const bridge = window.__BRIDGE__;
      const groups = ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'path', 'tray', 'webview',
        'webviewWindow', 'window', 'dialog', 'fs', 'opener', 'shell'];
      const present = groups.filter((name) => bridge && bridge[name] !== undefined);
      const before = bridge.fs;
      try { bridge.fs = null; } catch (e) {}
      return { present, fixed: bridge.fs === before,
        functions: [typeof bridge.dialog.open, typeof bridge.dialog.save, typeof bridge.fs.readTextFile,
          typeof bridge.fs.writeTextFile, typeof bridge.fs.exists, typeof bridge.fs.mkdir,
          typeof bridge.path.documentDir, typeof bridge.path.appDataDir, typeof bridge.path.join,
          typeof bridge.shell.open] };`);
    assert.equal(found.present.length, 16, `missing: ${found.present}`);
    assert.ok(found.fixed);
    assert.ok(found.functions.every((type) => type === 'function'), found.functions.join());
  });

  test('answers greet, and the argument and not-found errors', async () => {
    const prefix = 'invalid args `name` for command `greet`: ';
    const cases = [
      ['greet', { name: 'team' }, { value: "Hello, team! You've been greeted from C++!" }],
      ['greet', { name: '' }, { value: "Hello, ! You've been greeted from C++!" }],
      ['greet', {}, { error: `${prefix}command greet missing required key name` }],
      ['greet', { name: 5 }, { error: `${prefix}invalid type: integer \`5\`, expected a string` }],
      ['Greet', { name: 'team' }, { error: 'Command Greet not found' }],
      ['greet2', { name: 'team' }, { error: 'Command greet2 not found' }],
    ];
    for (const [command, args, expected] of cases) {
      assert.deepEqual(await invoke(session.driver, command, args), expected, command);
    }
  });

  test('refuses a request without the right invoke key and survives malformed ones', async () => {
    const raw = await inPage(session.driver, `
      const send = async (headers, body) => {
        const response = await fetch('ipc://localhost/greet', { method: 'POST', headers, body });
        return [response.status, await response.text()];
      };
      return [
        await send({ 'Content-Type': 'application/json', 'Tern-Invoke-Key': 'AAAAAAAAAAAAAAAAAAAA' }, '{"name":"x"}'),
        await send({ 'Content-Type': 'application/json' }, '{"name":"x"}'),
      ];`);
    assert.deepEqual(raw.value, [[400, '"invalid invoke key"'], [400, '"invalid invoke key"']]);

    const bytes = await inPage(session.driver, `
      return window.__BRIDGE_INTERNALS__.invoke('greet', new Uint8Array([123, 34]));`);
    assert.deepEqual(bytes, { error: 'invalid args `name` for command `greet`: command greet expected a value ' +
      'for key name but the IPC call used a bytes payload' });
    const viaBridge = await invoke(session.driver, 'greet', { name: 'still here' });
    assert.deepEqual(viaBridge, { value: "Hello, still here! You've been greeted from C++!" });
  });
});

describe('the process', () => {
  test('ends with exit code 0 when the window is closed as a user would', async () => {
    const home = makeHome();
    // Its output is not read: a pipe would stay open while its web processes wind down.
    const child = spawn(keplinBinary, [], { env: environmentFor(home), stdio: 'ignore' });
    const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    try {
      const [windowId] = await windowsOf(child.pid, { name: 'Keplin' });
      // A close request that reaches the window manager before it manages the new window is
      // dropped, so ask again until the process has ended.
      const hex = `0x${Number(windowId).toString(16).padStart(8, '0')}`;
      let ended = false;
      exited.then(() => { ended = true; });
      for (let attempt = 0; attempt < 20 && !ended; attempt++) {
        await sh('wmctrl', ['-i', '-c', hex]).catch(() => {});
        await new Promise((r) => setTimeout(r, 500));
      }
      assert.deepEqual(await exited, { code: 0, signal: null });
    } finally {
      child.kill('SIGKILL');
      home.remove();
    }
  });

  test('stops with 101 and a message when no display can be opened', async () => {
    const home = makeHome();
    const env = environmentFor(home);
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const child = spawn(keplinBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const code = await new Promise((resolve) => child.once('exit', resolve));
    home.remove();
    assert.equal(code, 101);
    assert.match(stderr, /Failed to setup app: /);
  });
});

// What the page tests share: driving the account book's own controls, reading its stores, and
// watching what it says on the console, in toasts and in message boxes.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { buildDir, inPage, launch, makeHome, sh, startDisplay, waitFor } from './harness.mjs';

function cacheSetting(name, fallback) {
  const cache = join(buildDir, 'CMakeCache.txt');
  if (!existsSync(cache)) return fallback;
  const match = new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm').exec(readFileSync(cache, 'utf8'));
  return match ? match[1] : fallback;
}

/** The obfuscation key and donation address the program under test was built with. */
export const obfuscationKey = cacheSetting('KEPLIN_OBFUSCATION_KEY', 'MorbelLiftWynda');
export const donationUrl = cacheSetting('KEPLIN_DONATION_URL', 'https://donate.varnholt.example/keplin');

/**
 * Reference obfuscation, built on Buffer rather than the page's btoa path: each UTF-16 unit XOR
 * the key's unit, taken as one byte, then standard Base64.
 */
export function obfuscate(password, key = obfuscationKey) {
  const bytes = Buffer.alloc(password.length);
  for (let i = 0; i < password.length; i++) {
    const unit = password.charCodeAt(i) ^ key.charCodeAt(i % key.length);
    if (unit > 0xff) throw new Error('outside the password limit');
    bytes[i] = unit;
  }
  return bytes.toString('base64');
}

/** The reverse of `obfuscate`, for a stored text that is valid Base64. */
export function deobfuscate(storedText, key = obfuscationKey) {
  const bytes = Buffer.from(storedText, 'base64');
  let password = '';
  for (let i = 0; i < bytes.length; i++) password += String.fromCharCode(bytes[i] ^ key.charCodeAt(i % key.length));
  return password;
}

export const MASK = '••••••••';

/** A record as the editor stores it. */
export function stored({ service, id, pass, memo = '' }) {
  return { service, id, pass: obfuscate(pass), memo };
}

/**
 * Reloads the page with `accounts` and starts from no passwords.json. A write that the previous
 * page asked for may still be queued in the host: the host runs file commands in order, so one
 * more file command answered means every earlier write has landed before the file is removed.
 */
export async function freshPage(driver, home, accounts) {
  await restartPage(driver, accounts);
  await driver.executeAsyncScript(
    `const [path, done] = arguments;
     window.__BRIDGE__.fs.exists(path).then(done, done);`,
    mirrorPath(home),
  );
  rmSync(mirrorPath(home), { recursive: true, force: true });
}

/**
 * Restarts the page as a new start of the program would: local storage set to `accounts`
 * (left alone when undefined, removed when null), the page reloaded, and the settings loaded.
 */
export async function restartPage(driver, accounts) {
  const value = accounts === undefined || accounts === null || typeof accounts === 'string' ? accounts : JSON.stringify(accounts);
  await driver.executeScript(
    `const [mode, value] = arguments;
     if (mode === 'remove') localStorage.removeItem('accounts');
     else if (mode === 'set') localStorage.setItem('accounts', value);
     window.__stalePage = true;
     setTimeout(() => location.reload(), 0);`,
    accounts === undefined ? 'keep' : accounts === null ? 'remove' : 'set',
    value ?? '',
  );
  await waitFor(
    async () =>
      driver.executeScript(
        `return !window.__stalePage && document.readyState === 'complete'
           && document.documentElement.hasAttribute('data-theme');`,
      ),
    { what: 'the page to restart and load its settings' },
  );
  await spyOnPage(driver);
}

/** Wait for the first start of a freshly launched program to settle. */
export async function settled(driver) {
  await waitFor(async () => driver.executeScript(`return document.documentElement.hasAttribute('data-theme');`), {
    what: 'the settings to load',
  });
  await spyOnPage(driver);
}

/**
 * Records every console line and every alert text in the page (the alert still reaches the
 * native message box).
 */
export async function spyOnPage(driver) {
  await driver.executeScript(`
    if (window.__spied) return;
    window.__spied = true;
    window.__console = [];
    window.__alerts = [];
    for (const level of ['log', 'error']) {
      const original = console[level].bind(console);
      console[level] = (...parts) => {
        window.__console.push(level + ' ' + parts.map((part) =>
          part instanceof Error ? part.message : String(part)).join(' '));
        original(...parts);
      };
    }
    const originalAlert = window.alert;
    window.alert = (message) => {
      window.__alerts.push(String(message));
      return originalAlert(message);
    };`);
}

export async function consoleLines(driver) {
  return driver.executeScript('return window.__console.slice();');
}

export async function alerts(driver) {
  return driver.executeScript('return window.__alerts.slice();');
}

export async function waitForConsole(driver, prefix) {
  return waitFor(async () => (await consoleLines(driver)).find((line) => line.startsWith(prefix)), {
    what: `a console line starting with "${prefix}"`,
  });
}

export async function accounts(driver) {
  return driver.executeScript(`return localStorage.getItem('accounts');`);
}

export async function accountList(driver) {
  return JSON.parse((await accounts(driver)) ?? '[]');
}

export function mirrorPath(home) {
  return join(home.documents, 'passwords.json');
}

export function readMirror(home) {
  const path = mirrorPath(home);
  return existsSync(path) ? readFileSync(path, 'utf8') : undefined;
}

/** Waits until passwords.json holds exactly `list` in its pretty form. */
export async function mirrorHolds(home, list) {
  const expected = JSON.stringify(list, null, 2);
  await waitFor(async () => readMirror(home) === expected, { what: 'passwords.json to hold the list' });
}

export async function button(driver, caption, within = '') {
  // The caption may stand beside an icon or a label of its own inside the button.
  return driver.findElement(
    By.xpath(`${within}//button[normalize-space()='${caption}' or ./*[normalize-space()='${caption}']]`),
  );
}

export async function click(driver, css) {
  await driver.findElement(By.css(css)).click();
}

export async function isHidden(driver, id) {
  return driver.executeScript(`return document.getElementById(arguments[0]).classList.contains('hidden');`, id);
}

/** Opens the settings window through the header's gear button. */
export async function openSettings(driver) {
  await driver.findElement(By.css('button[title="設定"]')).click();
  await waitFor(async () => !(await isHidden(driver, 'settingsModal')), { what: 'the settings window' });
}

export async function toastText(driver) {
  return driver.executeScript(`
    const toast = document.getElementById('toast');
    return toast.classList.contains('hidden') ? null : toast.textContent;`);
}

export async function waitForToast(driver, text) {
  await waitFor(async () => (await toastText(driver)) === text, { what: `the toast "${text}"` });
}

/** Fills the editor's fields as they stand (no key events needed for characters like あ). */
export async function fillEditor(driver, { service = '', id = '', pass = '', memo = '' }) {
  await driver.executeScript(
    `const [values] = arguments;
     document.getElementById('fService').value = values.service;
     document.getElementById('fId').value = values.id;
     document.getElementById('fPass').value = values.pass;
     document.getElementById('fMemo').value = values.memo;`,
    { service, id, pass, memo },
  );
}

export async function editorValues(driver) {
  return driver.executeScript(`return {
    title: document.getElementById('modalTitle').textContent,
    service: document.getElementById('fService').value,
    id: document.getElementById('fId').value,
    pass: document.getElementById('fPass').value,
    memo: document.getElementById('fMemo').value,
  };`);
}

/** Adds a record through the header's button and the editor's save button. */
export async function addThroughEditor(driver, record) {
  await (await button(driver, '新規登録')).click();
  await fillEditor(driver, record);
  await (await button(driver, '保存', "//*[@id='modal']")).click();
}

/** Opens a card's body (and waits for its unfolding) so that its buttons can be clicked. */
export async function openCard(driver, position) {
  await driver.findElement(By.css(`#card-${position} [data-action="toggle"]`)).click();
  await cardOpened(driver, position);
}

/**
 * Opens a card as a person aims at it: a click at a point just right of its arrow, where the name
 * stands, once the card has come to rest. Unlike `openCard` it does not go by the name's element,
 * so it also finds a name that takes no room on screen.
 */
export async function openCardWhereNameStands(driver, position) {
  await waitFor(
    async () => driver.executeScript(
      `return document.getElementById('card-' + arguments[0]).getAnimations({ subtree: true }).length === 0;`, position),
    { what: `card ${position} to come to rest` },
  );
  const point = await driver.executeScript(
    `const arrow = document.getElementById('arrow-' + arguments[0]).getBoundingClientRect();
     return { x: Math.round(arrow.right + 8), y: Math.round(arrow.top + arrow.height / 2) };`,
    position,
  );
  await driver.actions().move({ origin: 'viewport', x: point.x, y: point.y }).click().perform();
  await cardOpened(driver, position);
}

async function cardOpened(driver, position) {
  await waitFor(
    async () =>
      driver.executeScript(
        `const wrap = document.getElementById('wrap-' + arguments[0]);
         return wrap.classList.contains('is-open') && wrap.getBoundingClientRect().height > 40
           && getComputedStyle(wrap).opacity === '1';`,
        position,
      ),
    { what: `card ${position} to open` },
  );
}

export async function cardAction(driver, position, action) {
  await driver.findElement(By.css(`#card-${position} [data-action="${action}"]`)).click();
}

/** What every card shows: its ID number, service name and password text, in list order. */
export async function cards(driver) {
  return driver.executeScript(`
    return Array.from(document.getElementById('list').children).map((card) => ({
      id: card.id,
      service: card.querySelector('[data-action="toggle"]').textContent,
      pass: card.querySelector('[id^="pass-text-"]').textContent,
      passId: card.querySelector('[id^="pass-text-"]').id,
    }));`);
}

/** Runs `body` in the page and fails the test on a rejection. */
export async function page(driver, body, ...args) {
  const result = await inPage(driver, body, ...args);
  if (result && 'error' in result) throw new Error(`page script failed: ${result.error}`);
  return result.value;
}

/** A session, or the bare pid of a program on the tests' shared display. */
function programOf(session) {
  return typeof session === 'number' ? { pid: session, display: process.env.DISPLAY } : session;
}

/** The environment for X tools aimed at a session's own display. */
export function onDisplay(session) {
  return { env: { ...process.env, DISPLAY: programOf(session).display ?? process.env.DISPLAY } };
}

/** X window ids of the program's visible windows. */
export async function visibleWindows(session) {
  const out = await sh('xdotool', ['search', '--onlyvisible', '--pid', String(programOf(session).pid)], onDisplay(session)).catch(
    () => '',
  );
  return out.trim().split('\n').filter(Boolean);
}

/**
 * Waits for a dialog window of the program that is not among `known`. Only windows that declare
 * themselves dialogs count: a pop-up such as a file chooser's completion list may show up late,
 * and a key meant for the dialog would otherwise go to it.
 */
export async function newDialogWindow(session, known, what) {
  return waitFor(async () => {
    for (const id of await visibleWindows(session)) {
      if (known.includes(id)) continue;
      const type = await sh('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], onDisplay(session)).catch(() => '');
      if (type.includes('_NET_WM_WINDOW_TYPE_DIALOG')) return id;
    }
    return undefined;
  }, { what });
}

/** Waits for a window of the program whose title is exactly `title`. */
export async function windowTitled(session, title) {
  return waitFor(async () => {
    for (const id of await visibleWindows(session)) {
      const name = (await sh('xdotool', ['getwindowname', id], onDisplay(session)).catch(() => '')).trim();
      if (name === title) return id;
    }
    return undefined;
  }, { what: `a window titled "${title}"` });
}

/**
 * Sends keys to one window as real input: GTK drops the synthetic events that `xdotool --window`
 * makes, so the window is focused first and the keys go through the XTEST extension.
 */
export async function keysTo(session, windowId, ...steps) {
  const options = onDisplay(session);
  await sh('xdotool', ['windowactivate', '--sync', windowId], options).catch(() => {});
  await sh('xdotool', ['windowfocus', '--sync', windowId], options).catch(() => {});
  for (const step of steps) {
    if ('type' in step) await sh('xdotool', ['type', '--delay', '15', step.type], options);
    else await sh('xdotool', ['key', '--clearmodifiers', step.key], options);
  }
}

/** Answers a native file dialog with a full path typed into it. */
export async function answerFileDialog(session, windowId, path, { openDialog = false } = {}) {
  if (openDialog) {
    // Typing "/" into the file list opens the location entry but loses the next keys on the way.
    await keysTo(session, windowId, { key: 'ctrl+l' });
    await new Promise((r) => setTimeout(r, 400));
  }
  await keysTo(session, windowId, { key: 'ctrl+a' }, { type: path });
  // The location entry's completion pop-up would swallow a Return that follows the typing at once.
  await new Promise((r) => setTimeout(r, 600));
  await keysTo(session, windowId, { key: 'Return' });
}

/** Closes the message box that an alert opened (title `keplin`) with its OK button. */
export async function dismissMessageBox(session) {
  const id = await windowTitled(session, 'keplin');
  await keysTo(session, id, { key: 'Return' });
  await waitFor(async () => !(await visibleWindows(session)).includes(id), { what: 'the message box to close' });
}

/** The pixels of a message box, focused so that two boxes of one text look alike. */
async function messageBoxPixels(session, windowId) {
  const options = onDisplay(session);
  await sh('xdotool', ['windowactivate', '--sync', windowId], options).catch(() => {});
  await new Promise((r) => setTimeout(r, 300));
  return sh('import', ['-window', windowId, 'rgb:-'], { ...options, encoding: 'buffer', maxBuffer: 1 << 26 });
}

/**
 * Closes the message box that the page opened as it started, before any spy was in place. Answers
 * whether it was the only one (`once`) and whether it showed `text` (`sameText`: a box that the
 * test opens with `text` has the same pixels).
 */
export async function startupMessage(session, text) {
  const shown = await messageBoxPixels(session, await windowTitled(session, 'keplin'));
  await dismissMessageBox(session);
  await new Promise((r) => setTimeout(r, 500));
  let once = true;
  for (const id of await visibleWindows(session)) {
    const name = (await sh('xdotool', ['getwindowname', id], onDisplay(session)).catch(() => '')).trim();
    if (name === 'keplin') once = false;
  }
  if (!once) await dismissMessageBox(session);
  await session.driver.executeScript('alert(arguments[0]);', text);
  const expected = await messageBoxPixels(session, await windowTitled(session, 'keplin'));
  await dismissMessageBox(session);
  return { once, sameText: shown.equals(expected) };
}

/**
 * The text that a person reads in a window, as optical character recognition for English reads
 * its pixels: English words come back as they stand, other scripts as stray marks. The window is
 * focused first and its picture scaled to twice its size, which makes a dialog's small type read
 * reliably.
 */
export async function englishReadIn(session, windowId) {
  const options = onDisplay(session);
  await sh('xdotool', ['windowactivate', '--sync', windowId], options).catch(() => {});
  const folder = mkdtempSync(join(tmpdir(), 'keplin-shot-'));
  try {
    const shot = join(folder, 'window.png');
    await sh('import', ['-window', windowId, '-resize', '200%', shot], options);
    return await sh('tesseract', [shot, 'stdout', '-l', 'eng']);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** What the clipboard of a session's display holds, or undefined. */
export async function clipboard(session) {
  return sh('xclip', ['-o', '-selection', 'clipboard'], onDisplay(session)).catch(() => undefined);
}

/**
 * Launches the program as the harness does, on a display of its own, and waits until its first
 * start has settled. A home made here is removed at `quit()`, once the display has gone too.
 */
export async function startKeplin({ home, env = {}, binary, args } = {}) {
  const own = home ?? makeHome();
  const screen = await startDisplay();
  let session;
  try {
    session = await launch({ home: own, env: { ...env, DISPLAY: screen.display }, keepHome: true, binary, args });
  } catch (error) {
    await screen.stop();
    if (!home) own.remove();
    throw error;
  }
  session.display = screen.display;
  const quit = session.quit.bind(session);
  session.quit = async () => {
    await quit();
    await screen.stop();
    if (!home) own.remove();
  };
  try {
    await settled(session.driver);
  } catch (error) {
    await session.quit();
    throw error;
  }
  return session;
}

// The embedded page as the real program serves it from app://localhost/: which paths answer with
// which file and type, the fixed element IDs, the two colour themes, which elements are dimmed, the
// list's columns at the window's widths, and how the overlays and the toast stack.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, launch, inPage, sh, waitFor, windowsOf } from './harness.mjs';
import { restartPage, settled, stored } from './page_helpers.mjs';

// The files exactly as they went into the program, with the build settings filled in.
const stagedPage = join(buildDir, 'host', 'assets', 'page');
const stagedDigest = (name) => createHash('sha256').update(readFileSync(join(stagedPage, name))).digest('hex');

/** Fetches `app://localhost` + `path` from the page: status, Content-Type and a digest of the body. */
async function fetchFromPage(driver, path) {
  const result = await inPage(driver, `
    const response = await fetch('app://localhost' + args[0]);
    const body = new Uint8Array(await response.arrayBuffer());
    const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', body)),
      (byte) => byte.toString(16).padStart(2, '0')).join('');
    return { status: response.status, type: response.headers.get('Content-Type'), digest,
      text: body.length < 200 ? new TextDecoder().decode(body) : null };`, path);
  assert.ok(!('error' in result), `fetch ${JSON.stringify(path)}: ${result.error}`);
  return result.value;
}

/** Loads `address` in the window as a navigation and reports what document came of it. */
async function navigate(driver, address) {
  await driver.get(address);
  await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete',
    { what: `${address} to load` });
  return driver.executeScript(`return { href: location.href, type: document.contentType, title: document.title,
    hasList: !!document.getElementById('list'), text: document.body ? document.body.innerText.trim() : '' };`);
}

describe('the embedded page', () => {
  let session;
  let driver;
  let windowId;

  before(async () => {
    session = await launch();
    driver = session.driver;
    [windowId] = await windowsOf(session.pid, { name: 'Keplin' });
    await settled(driver);
  });
  after(() => session?.quit());

  test('loads from app://localhost/', async () => {
    const where = await driver.executeScript('return { origin: location.origin, href: location.href, type: document.contentType };');
    assert.equal(where.origin, 'app://localhost');
    assert.match(where.href, /^app:\/\/localhost\/(index\.html)?$/);
    assert.equal(where.type, 'text/html');
  });

  describe('serves each path with its own file and type', () => {
    const index = { status: 200, type: 'text/html', file: 'index.html' };
    const script = { status: 200, type: 'text/javascript', file: 'main.js' };
    const cases = [
      ['', index],
      ['/', index],
      ['/index.html', index],
      ['/index.html?x=1#top', index],
      ['/main.js', script],
      ['/main.js?v=2', script],
      ['/%6Dain.js', script],
      ['/tailwind-offline.js', { status: 200, type: 'text/javascript', file: 'tailwind-offline.js' }],
      ['/lucide-offline.js', { status: 200, type: 'text/javascript', file: 'lucide-offline.js' }],
    ];
    for (const [path, expected] of cases) {
      test(`"${path}" → ${expected.file} as ${expected.type}`, async () => {
        const got = await fetchFromPage(driver, path);
        assert.deepEqual({ status: got.status, type: got.type }, { status: expected.status, type: expected.type });
        assert.equal(got.digest, stagedDigest(expected.file), 'the body is the embedded file byte for byte');
      });
    }
  });

  test('an unknown path gets a plain 404 and never another file', async () => {
    const files = ['index.html', 'main.js', 'tailwind-offline.js', 'lucide-offline.js'].map(stagedDigest);
    // Near misses of real keys: letter case, a trailing slash, a folder, escapes that decode badly
    // or to a NUL, a climb out of the root, and a doubled slash.
    const unknown = ['/nope', '/MAIN.JS', '/Index.html', '/main.js/', '/index.htm', '/assets/', '/%00',
      '/main.js%00', '/%ZZ', '/..%2Fmain.js', '/../main.js.x', '//main.js', '/main.js%20'];
    for (const path of unknown) {
      const got = await fetchFromPage(driver, path);
      assert.equal(got.status, 404, path);
      assert.equal(got.type, 'text/plain', path);
      assert.ok(!files.includes(got.digest), `${path} served an embedded file`);
      assert.ok(got.text !== null && !got.text.includes('<'), `${path}: ${got.text}`);
    }
  });

  test('every fixed element ID is in the markup once, on the element it names', async () => {
    const ids = {
      app: 'DIV', list: 'DIV', empty: 'DIV', delConfirm: 'DIV', delName: 'P', btnConfirmDelete: 'BUTTON',
      modal: 'DIV', modalTitle: 'H2', fService: 'INPUT', fId: 'INPUT', fPass: 'INPUT', fMemo: 'TEXTAREA',
      'toast-container': 'DIV', toast: 'DIV', settingsModal: 'DIV', themeToggle: 'BUTTON', toggleCircle: 'SPAN',
      infoModal: 'DIV', infoTitle: 'H3', infoBody: 'DIV',
    };
    const found = await driver.executeScript(`
      return Object.fromEntries(arguments[0].map((id) => {
        const all = document.querySelectorAll('[id="' + id + '"]');
        return [id, { count: all.length, tag: all.length ? all[0].tagName : null }];
      }));`, Object.keys(ids));
    for (const [id, tag] of Object.entries(ids)) {
      assert.deepEqual(found[id], { count: 1, tag }, id);
    }
    const fields = await driver.executeScript(`return ['fService', 'fId', 'fPass', 'fMemo'].map((id) => {
      const field = document.getElementById(id);
      return [id, field.type, field.required];
    });`);
    assert.deepEqual(fields, [['fService', 'text', true], ['fId', 'text', true], ['fPass', 'password', true],
      ['fMemo', 'textarea', false]]);
  });

  describe('colours follow data-theme on the root element', () => {
    const light = { body: 'rgb(254, 254, 254)', text: 'rgb(26, 29, 46)', header: 'rgb(255, 255, 255)',
      textMain: '#1a1d2e', success: '#fff' };
    const dark = { body: 'rgb(1, 20, 17)', text: 'rgb(232, 230, 240)', header: 'rgb(27, 54, 49)',
      textMain: '#e8e6f0', success: '#00998a' };
    const cases = [
      ['absent', null, light],
      ['dark', 'dark', dark],
      ['light', 'light', light],
      ['Dark (values are case-sensitive)', 'Dark', light],
      ['empty', '', light],
      ['"dark " with a blank', 'dark ', light],
      ['unknown', 'sepia', light],
    ];
    for (const [name, value, expected] of cases) {
      test(`${name} → ${expected === dark ? 'dark' : 'light'}`, async () => {
        const seen = await driver.executeScript(`
          const root = document.documentElement;
          if (arguments[0] === null) root.removeAttribute('data-theme');
          else root.setAttribute('data-theme', arguments[0]);
          const body = getComputedStyle(document.body);
          const rootStyle = getComputedStyle(root);
          return { body: body.backgroundColor, text: body.color,
            header: getComputedStyle(document.querySelector('header')).backgroundColor,
            textMain: rootStyle.getPropertyValue('--text-main').trim(),
            success: rootStyle.getPropertyValue('--modal-btn-bg-success').trim() };`, value);
        assert.deepEqual(seen, expected);
      });
    }
  });

  test('only the elements given a dimming are dimmed; captions and the delete prompt\'s name are not', async () => {
    // Each element by a selector and, where several match, its exact text. The dimmed ones show
    // that the styles have been made for the cards and dialogs when the others are read.
    const opacities = [
      ['the delete prompt\'s name', '#delName', null, '1'],
      ['the caption 表示設定', '#settingsModal p', '表示設定', '1'],
      ['the caption データの管理', '#settingsModal p', 'データの管理', '1'],
      ['the caption このアプリについて', '#settingsModal p', 'このアプリについて', '1'],
      ['the card caption User ID', '#body-0 p', 'User ID', '1'],
      ['the card caption Password', '#body-0 p', 'Password', '1'],
      ['the card caption Memo', '#body-0 p', 'Memo', '1'],
      ['the version label', '#settingsModal span', 'v1.0.1', '0.5'],
      ['the footer\'s divider', 'footer span', '|', '0.3'],
      ['the card\'s arrow', '#arrow-0', null, '0.3'],
      ['"No description"', '#body-0 span', 'No description', '0.2'],
    ];
    const expected = Object.fromEntries(opacities.map(([name, , , opacity]) => [name, opacity]));
    const dimmed = Object.entries(expected).filter(([, opacity]) => opacity !== '1');
    const read = () => driver.executeScript(`
      return Object.fromEntries(arguments[0].map(([name, selector, text]) => {
        const found = Array.from(document.querySelectorAll(selector))
          .filter((node) => text === null || node.textContent.trim() === text);
        return [name, found.length === 1 ? getComputedStyle(found[0]).opacity : found.length + ' found'];
      }));`, opacities);
    await restartPage(driver, [stored({ service: 'Mail', id: 'alice', pass: 'hunter2' })]);
    await waitFor(async () => {
      const seen = await read();
      return dimmed.every(([name, opacity]) => seen[name] === opacity);
    }, { what: 'the dimmed elements to take their opacity' });
    assert.deepEqual(await read(), expected);
  });

  test('the card list has one column under 640 pixels and two from 640 up to the widest window', async () => {
    const record = (n) => stored({ service: `service ${n}`, id: `user${n}`, pass: `pw${n}` });
    const widths = [[450, 1], [600, 1], [639, 1], [640, 2], [800, 2], [1000, 2]];
    try {
      // An empty list still has its tracks, and neither list may show a horizontal scrollbar.
      for (const book of [[record(1), record(2), record(3)], []]) {
        await restartPage(driver, book);
        for (const [width, columns] of widths) {
          // Asked again while waiting: a window manager busy with other windows may drop a request.
          await waitFor(async () => {
            await sh('xdotool', ['windowsize', windowId, String(width), '600']);
            await new Promise((resolve) => setTimeout(resolve, 100));
            return (await driver.executeScript('return window.innerWidth')) === width;
          }, { timeout: 15000, what: `a viewport ${width} pixels wide` });
          const layout = await driver.executeScript(`
            const list = document.getElementById('list');
            const lefts = new Set(Array.from(list.children, (card) => Math.round(card.getBoundingClientRect().left)));
            return { tracks: getComputedStyle(list).gridTemplateColumns.split(' ').length,
              lefts: lefts.size, scrollbarHeight: list.offsetHeight - list.clientHeight };`);
          const where = `${width} pixels, ${book.length} cards`;
          assert.equal(layout.tracks, columns, where);
          if (book.length) assert.equal(layout.lefts, columns, where);
          assert.equal(layout.scrollbarHeight, 0, `${where}: a horizontal scrollbar under the list`);
        }
      }
    } finally {
      await sh('xdotool', ['windowsize', windowId, '800', '600']);
    }
  });

  test('the toast lets a click through to the element under it', async () => {
    // A button of our own, put where the toast shows, above the page but under the toast strip.
    const centre = await driver.executeScript(`
      const toast = document.getElementById('toast');
      toast.textContent = '保存しました';
      toast.classList.remove('hidden');
      const box = toast.getBoundingClientRect();
      const probe = document.createElement('button');
      probe.id = 'probeUnderToast';
      probe.style.cssText = 'position:fixed;z-index:40;left:' + box.left + 'px;top:' + box.top + 'px;width:' +
        box.width + 'px;height:' + box.height + 'px';
      probe.onclick = () => { window.__probeClicks = (window.__probeClicks || 0) + 1; };
      document.body.appendChild(probe);
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2), width: box.width };`);
    try {
      assert.ok(centre.width > 0, 'the toast is laid out');
      const hit = await driver.executeScript(
        'return document.elementFromPoint(arguments[0], arguments[1]).id;', centre.x, centre.y);
      assert.equal(hit, 'probeUnderToast');
      await driver.actions().move({ x: centre.x, y: centre.y, origin: 'viewport' }).click().perform();
      assert.equal(await driver.executeScript('return window.__probeClicks || 0;'), 1);
    } finally {
      await driver.executeScript(`document.getElementById('probeUnderToast')?.remove();
        document.getElementById('toast').classList.add('hidden');`);
    }
  });

  describe('stacking: the upper layer catches the point at the centre of the lower one', () => {
    const pairs = [
      ['#settingsModal', '#infoModal'],
      ['#modal', '#infoModal'],
      ['#modal', '#settingsModal'],
      ['#delConfirm', '#settingsModal'],
      ['footer', '#modal'],
    ];
    for (const [lower, upper] of pairs) {
      test(`${upper} lies above ${lower}`, async () => {
        const hit = await driver.executeScript(`
          const [lowerSelector, upperSelector] = arguments;
          const lower = document.querySelector(lowerSelector);
          const upper = document.querySelector(upperSelector);
          lower.classList.remove('hidden');
          upper.classList.remove('hidden');
          try {
            const target = lower.firstElementChild && lower.classList.contains('modal-bg') ? lower.firstElementChild : lower;
            const box = target.getBoundingClientRect();
            const under = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return { inUpper: upper.contains(under), inLower: lower.contains(under) };
          } finally {
            if (lower.tagName !== 'FOOTER') lower.classList.add('hidden');
            upper.classList.add('hidden');
          }`, lower, upper);
        assert.deepEqual(hit, { inUpper: true, inLower: false });
      });
    }
  });

  test('a navigation to the empty path or / shows the markup; to an unknown path a plain text', async () => {
    const cases = [
      ['app://localhost', { type: 'text/html', title: 'Keplin', hasList: true }],
      ['app://localhost/', { type: 'text/html', title: 'Keplin', hasList: true }],
      ['app://localhost/missing.html', { type: 'text/plain', title: '', hasList: false }],
    ];
    try {
      for (const [address, expected] of cases) {
        const shown = await navigate(driver, address);
        assert.deepEqual({ type: shown.type, title: shown.title, hasList: shown.hasList }, expected, address);
        if (!expected.hasList) assert.ok(!shown.text.includes('<'), `a plain text: ${shown.text}`);
      }
    } finally {
      await navigate(driver, 'app://localhost/');
    }
  });
});

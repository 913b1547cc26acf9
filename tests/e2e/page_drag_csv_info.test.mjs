// Drag reordering, CSV export and import through the native dialogs, and the information window.
import { describe, test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, Key, Origin } from 'selenium-webdriver';
import { makeHome, waitFor } from './harness.mjs';
import {
  MASK,
  accountList,
  accounts,
  addThroughEditor,
  alerts,
  answerFileDialog,
  button,
  cardAction,
  clipboard,
  cards,
  consoleLines,
  dismissMessageBox,
  donationUrl,
  editorValues,
  englishReadIn,
  isHidden,
  keysTo,
  newDialogWindow,
  mirrorHolds,
  mirrorPath,
  openCard,
  openCardWhereNameStands,
  openSettings,
  page,
  readMirror,
  freshPage,
  restartPage,
  startKeplin,
  stored,
  toastText,
  visibleWindows,
  waitForConsole,
  waitForToast,
  windowTitled,
} from './page_helpers.mjs';

const alice = { service: 'Mail', id: 'alice', pass: 'hunter2', memo: 'personal' };
const bob = { service: 'Bank', id: 'bob', pass: 'Secr3t!', memo: '' };
const carol = { service: 'Shop', id: 'carol', pass: 'pässwörd', memo: 'two\nlines' };
const SYNCED = 'log 同期完了。すべて正常です。';

function services(list) {
  return list.map((record) => record.service);
}

function moveTo(actions, stop) {
  return 'x' in stop
    ? actions.move({ x: Math.round(stop.x), y: Math.round(stop.y), origin: Origin.VIEWPORT })
    : actions.move({ origin: stop });
}

/**
 * Presses a card's drag handle, moves through `stops` (elements or viewport points) and releases;
 * `midway` runs with the button still held, before the moves of `then`.
 */
async function drag(driver, position, stops = [], { midway, then = [] } = {}) {
  const handle = await driver.findElement(By.css(`#card-${position} [data-action="drag"]`));
  let actions = driver.actions().move({ origin: handle }).press();
  for (const stop of stops) actions = moveTo(actions, stop);
  if (!midway) {
    await actions.release().perform();
    return;
  }
  await actions.perform();
  await midway();
  let rest = driver.actions();
  for (const stop of then) rest = moveTo(rest, stop);
  await rest.release().perform();
}

async function card(driver, position, part = '') {
  return driver.findElement(By.css(`#card-${position}${part ? ` ${part}` : ''}`));
}

describe('drag reordering', () => {
  let session;
  let driver;
  let home;

  before(async () => {
    session = await startKeplin();
    ({ driver, home } = session);
  });

  after(async () => {
    await session?.quit();
  });

  beforeEach(async () => {
    await freshPage(driver, home, [alice, bob, carol].map(stored));
  });

  async function dropped() {
    await waitForConsole(driver, SYNCED);
  }

  async function numbering() {
    return (await cards(driver)).map(({ id, passId, service }) => `${id}/${passId}/${service}`);
  }

  test('dragging the first card onto the third puts it last everywhere', async () => {
    await drag(driver, 0, [await card(driver, 2)]);
    await dropped();
    const expected = [bob, carol, alice].map(stored);
    assert.deepEqual(await accountList(driver), expected);
    assert.deepEqual(await numbering(), ['card-0/pass-text-0/Bank', 'card-1/pass-text-1/Shop', 'card-2/pass-text-2/Mail']);
    await mirrorHolds(home, expected);
    await waitForToast(driver, '保存しました');
    const style = await driver.executeScript(`const card = document.getElementById('card-2');
      return { opacity: card.style.opacity, zIndex: card.style.zIndex };`);
    assert.deepEqual(style, { opacity: '1', zIndex: '' }, 'the dragged card is restored');
  });

  test('dragging onto a card and back onto the one that took its place restores the order', async () => {
    const bobCard = await card(driver, 1);
    await drag(driver, 0, [bobCard], {
      midway: async () => {
        const order = await driver.executeScript(`return Array.from(document.getElementById('list').children)
          .map((card) => card.querySelector('[data-action="toggle"]').textContent);`);
        assert.deepEqual(order, ['Bank', 'Mail', 'Shop'], 'the cards swap while the button is held');
        assert.equal(await accounts(driver), JSON.stringify([alice, bob, carol].map(stored)), 'nothing stored before the drop');
      },
      // Bank now stands where Mail stood before the swap.
      then: [bobCard],
    });
    await dropped();
    assert.deepEqual(services(await accountList(driver)), ['Mail', 'Bank', 'Shop']);
    assert.deepEqual(await numbering(), ['card-0/pass-text-0/Mail', 'card-1/pass-text-1/Bank', 'card-2/pass-text-2/Shop']);
  });

  const hoverParts = [
    ['its edit button', '.icon-edit'],
    ['its service name', '[data-action="toggle"]'],
    ['its delete button', '.icon-delete'],
  ];
  for (const [name, part] of hoverParts) {
    test(`the pointer over ${name} counts as over the card`, async () => {
      await drag(driver, 0, [await card(driver, 1, part)]);
      await dropped();
      assert.deepEqual(services(await accountList(driver)), ['Bank', 'Mail', 'Shop']);
    });
  }

  test('over the gaps between cards or outside the list nothing moves, yet the drop still stores', async () => {
    const gap = await driver.executeScript(`
      const a = document.getElementById('card-0').getBoundingClientRect();
      const b = document.getElementById('card-1').getBoundingClientRect();
      return b.left > a.right
        ? { x: (a.right + b.left) / 2, y: a.top + a.height / 2 }
        : { x: a.left + a.width / 2, y: (a.bottom + b.top) / 2 };`);
    const header = await driver.executeScript(`const box = document.querySelector('header').getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`);
    assert.equal(
      await driver.executeScript(`return document.elementFromPoint(arguments[0], arguments[1]).closest('.list-card');`, gap.x, gap.y),
      null,
      'the chosen point lies between cards',
    );
    await drag(driver, 0, [gap, header]);
    await dropped();
    assert.deepEqual(services(await accountList(driver)), ['Mail', 'Bank', 'Shop']);
    await waitForToast(driver, '保存しました');
  });

  test('a card that gives way across columns jumps sideways and glides only vertically', async () => {
    // Two columns: Shop moves from the second row's first column to the first row's second.
    await driver.executeScript(`
      window.__glides = [];
      document.addEventListener('transitionrun', (event) => {
        const glide = event.target.getAnimations().find((each) => each.transitionProperty === 'transform');
        window.__glides.push({
          card: event.target.querySelector('[data-action="toggle"]')?.textContent,
          from: glide ? glide.effect.getKeyframes()[0].transform : null,
        });
      });`);
    // Let the cards' fade-in settle, so that their boxes stand where the grid puts them.
    await new Promise((r) => setTimeout(r, 500));
    const before = await driver.executeScript(`return document.getElementById('card-2').getBoundingClientRect().toJSON();`);
    await drag(driver, 0, [await card(driver, 2)], {
      midway: () => new Promise((r) => setTimeout(r, 600)),
    });
    await dropped();
    const after = await driver.executeScript(`
      return Array.from(document.getElementById('list').children)
        .find((each) => each.querySelector('[data-action="toggle"]').textContent === 'Shop').getBoundingClientRect().toJSON();`);
    assert.ok(after.left > before.left && after.top < before.top, 'Shop moved up into the other column');
    const glides = (await driver.executeScript('return window.__glides;')).filter((glide) => glide.card === 'Shop');
    assert.equal(glides.length, 1, 'Shop glides once');
    const from = /^translateY\(([\d.]+)px\)$/.exec(glides[0].from);
    assert.ok(from, `the glide starts from a vertical offset only, not ${glides[0].from}`);
    // Within the 8 pixels by which a card's fade-in may still lift a box when it is measured.
    assert.ok(Math.abs(Number(from[1]) - (before.top - after.top)) <= 8, `from its old height: ${from[1]} for ${before.top - after.top}`);
    assert.equal(
      await driver.executeScript(`return document.getElementById('card-1').style.transform;`),
      'translateY(0px)',
      'and ends in place',
    );
  });

  test('a press and release without moving rewrites the list unchanged and shows the toast', async () => {
    await drag(driver, 1);
    await dropped();
    await waitForToast(driver, '保存しました');
    await mirrorHolds(home, [alice, bob, carol].map(stored));
    assert.deepEqual(await numbering(), ['card-0/pass-text-0/Mail', 'card-1/pass-text-1/Bank', 'card-2/pass-text-2/Shop']);
  });

  test('with one card a drag stores, mirrors and logs', async () => {
    await restartPage(driver, [stored(bob)]);
    await drag(driver, 0);
    await dropped();
    await mirrorHolds(home, [stored(bob)]);
    assert.deepEqual(await accountList(driver), [stored(bob)]);
  });

  test('a revealed password travels with its card and stays on it after a redraw', async () => {
    await openCard(driver, 0);
    await cardAction(driver, 0, 'reveal');
    await drag(driver, 0, [await card(driver, 2)]);
    await dropped();
    assert.deepEqual((await cards(driver)).map((each) => each.pass), [MASK, MASK, alice.pass]);
    assert.equal(await driver.executeScript(`return document.getElementById('wrap-2').classList.contains('is-open');`), true,
      'the dropped card keeps its open body');
    await addThroughEditor(driver, { service: 'New', id: 'n', pass: 'n' });
    await waitFor(async () => (await cards(driver)).length === 4, { what: 'the redraw' });
    assert.deepEqual((await cards(driver)).map((each) => each.pass), [MASK, MASK, alice.pass, MASK]);
  });

  test('after a drop every control of a moved card acts on its own record', async () => {
    await drag(driver, 0, [await card(driver, 2)]);
    await dropped();
    // Mail now stands at position 2.
    await cardAction(driver, 2, 'edit');
    assert.equal((await editorValues(driver)).service, 'Mail');
    await (await button(driver, 'キャンセル', "//*[@id='modal']")).click();

    await cardAction(driver, 2, 'delete');
    assert.equal(await driver.findElement(By.id('delName')).getAttribute('textContent'), 'Mail');
    await (await button(driver, 'キャンセル', "//*[@id='delConfirm']")).click();

    await openCard(driver, 2);
    assert.equal(await driver.executeScript(`return document.getElementById('wrap-0').classList.contains('is-open');`), false);
    await cardAction(driver, 2, 'reveal');
    assert.equal(await driver.findElement(By.id('pass-text-2')).getAttribute('textContent'), alice.pass);
    await cardAction(driver, 2, 'copy-id');
    await waitFor(async () => (await clipboard(session)) === alice.id, {
      what: 'the moved card to copy its own user ID',
    });
    await cardAction(driver, 2, 'copy-pass');
    await waitFor(async () => (await clipboard(session)) === alice.pass, {
      what: 'the moved card to copy its own password',
    });

    // A second drag starts from the card's new position.
    await driver.executeScript('window.__console.length = 0;');
    await drag(driver, 2, [await card(driver, 0)]);
    await dropped();
    assert.deepEqual(services(await accountList(driver)), ['Mail', 'Bank', 'Shop']);

    await cardAction(driver, 0, 'delete');
    await driver.findElement(By.id('btnConfirmDelete')).click();
    await waitFor(async () => (await accountList(driver)).length === 2, { what: 'the deletion' });
    assert.deepEqual(services(await accountList(driver)), ['Bank', 'Shop']);
  });

  test('a drop whose mirror write fails keeps the new order and still logs', async () => {
    mkdirSync(mirrorPath(home));
    await drag(driver, 0, [await card(driver, 1)]);
    await dropped();
    await waitForConsole(driver, 'error Save to Documents failed:');
    assert.deepEqual(services(await accountList(driver)), ['Bank', 'Mail', 'Shop']);
    assert.equal(await toastText(driver), null);
    const lines = await consoleLines(driver);
    assert.ok(lines.indexOf(SYNCED) > lines.findIndex((line) => line.startsWith('error Save to Documents failed:')));
  });
});

describe('CSV export and import', () => {
  // The language settings of the desktop that Keplin is started on.
  const desktops = {
    English: { LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LANGUAGE: '' },
    Japanese: { LANG: 'ja_JP.UTF-8', LC_ALL: 'ja_JP.UTF-8', LANGUAGE: '' },
  };
  let session;
  let driver;
  let home;
  let files;
  let japanese;

  before(async () => {
    session = await startKeplin({ env: desktops.English });
    ({ driver, home } = session);
    files = mkdtempSync(join(tmpdir(), 'keplin-csv-'));
  });

  after(async () => {
    await session?.quit();
    await japanese?.quit();
    rmSync(files, { recursive: true, force: true });
  });

  /** The session on a desktop: the shared one in English, one of its own in Japanese. */
  async function sessionOn(desktop) {
    if (desktop === 'English') return session;
    japanese ??= await startKeplin({ env: desktops.Japanese });
    return japanese;
  }

  beforeEach(async () => {
    await freshPage(driver, home, null);
  });

  /** Clicks a CSV button and answers its file dialog with `path`, or cancels it when null. */
  async function answerDialog(caption, title, path) {
    if (await isHidden(driver, 'settingsModal')) await openSettings(driver);
    await (await button(driver, caption, "//*[@id='settingsModal']")).click();
    const dialog = await windowTitled(session, title);
    if (path === null) await keysTo(session, dialog, { key: 'Escape' });
    else await answerFileDialog(session, dialog, path, { openDialog: title === 'Open File' });
    await waitFor(async () => !(await visibleWindows(session)).includes(dialog), { what: `the ${title} dialog to close` });
  }

  async function exportTo(path) {
    await answerDialog('CSVエクスポート', 'Save File', path);
  }

  async function importFrom(path) {
    await answerDialog('CSVインポート', 'Open File', path);
  }

  async function finished(message, within = session) {
    await waitFor(async () => (await alerts(within.driver)).includes(message), { what: `the message "${message}"` });
    await dismissMessageBox(within);
  }

  function fixture(name, content) {
    const path = join(files, name);
    writeFileSync(path, content);
    return path;
  }

  test('an empty book exports the header line and one line feed', async () => {
    const path = join(files, 'empty.csv');
    await exportTo(path);
    await finished('エクスポートが完了しました');
    assert.deepEqual(readFileSync(path), Buffer.from('"サービス名","ID","パスワード","メモ"\n', 'utf8'));
    assert.equal(await isHidden(driver, 'settingsModal'), true);
  });

  test('an export quotes every field and imports back into a copy of every record', async () => {
    const tricky = { service: 'Say "hi", all', id: 'a,b', pass: 'p"w', memo: 'line 1\r\nline "2", end\n' };
    const list = [stored(tricky), { service: 'NoMemo', id: 'x', pass: stored(bob).pass }];
    await restartPage(driver, list);
    const path = join(files, 'roundtrip.csv');
    await exportTo(path);
    await finished('エクスポートが完了しました');
    const expected = [
      '"サービス名","ID","パスワード","メモ"',
      `"Say ""hi"", all","a,b","${stored(tricky).pass}","line 1\r\nline ""2"", end\n"`,
      `"NoMemo","x","${stored(bob).pass}",""`,
    ].join('\n');
    assert.equal(readFileSync(path, 'utf8'), expected);

    await importFrom(path);
    await finished('インポートが完了しました');
    const doubled = [...list, ...list.map((record) => ({ ...record, memo: record.memo ?? '' }))];
    assert.deepEqual(await accountList(driver), doubled);
    await mirrorHolds(home, doubled);
    assert.equal((await cards(driver)).length, 4);
    assert.equal(await isHidden(driver, 'settingsModal'), true);
    await openCard(driver, 2);
    await cardAction(driver, 2, 'reveal');
    assert.equal(await driver.findElement(By.id('pass-text-2')).getAttribute('textContent'), tricky.pass);
  });

  test('entries that are not records are left out of an export; other values keep their text form', async () => {
    await restartPage(driver, [null, stored(alice), 5, 'text', [stored(bob)], { service: 'Odd', id: 7 }]);
    const path = join(files, 'odd.csv');
    await exportTo(path);
    await finished('エクスポートが完了しました');
    assert.equal(readFileSync(path, 'utf8'), [
      '"サービス名","ID","パスワード","メモ"',
      `"Mail","alice","${stored(alice).pass}","personal"`,
      '"Odd","7","",""',
    ].join('\n'));
  });

  const imports = [
    {
      name: 'a file without a header loses its first record',
      content: 'a,b,c\nd,e,f',
      adds: [['d', 'e', 'f', '']],
    },
    {
      name: 'rows need three fields; a fifth is ignored; a trailing comma makes an empty third',
      content: 'h\nx,y\nx,y,z\nx,y,z,w,v\nq,r,\n',
      adds: [['x', 'y', 'z', ''], ['x', 'y', 'z', 'w'], ['q', 'r', '', '']],
    },
    {
      name: 'an empty line is a row of one field and is dropped',
      content: 'h\n\na,b,c\n\n',
      adds: [['a', 'b', 'c', '']],
    },
    {
      name: 'CR LF and LF mix, and a lone CR stays in the text',
      content: 'h\r\na,b\rc,d,e\nf,g,h\r\n',
      adds: [['a', 'b\rc', 'd', 'e'], ['f', 'g', 'h', '']],
    },
    {
      name: 'quotes may hold commas and line breaks, and join unquoted text around them',
      content: 'h\n"multi\r\nline","x""y",p"a,b"q,"open end',
      adds: [['multi\r\nline', 'x"y', 'pa,bq', 'open end']],
    },
    {
      name: 'a byte-order mark never reaches a field and malformed bytes become U+FFFD',
      content: Buffer.concat([
        Buffer.from([0xef, 0xbb, 0xbf]),
        Buffer.from('"サービス名"\n'),
        Buffer.from('svc,'),
        Buffer.from([0xff, 0xc3]),
        Buffer.from(',\u00e9\n'),
      ]),
      adds: [['svc', '\ufffd\ufffd', 'é', '']],
    },
    {
      name: 'a line without a service name brings in a card that still opens',
      content: 'h\n,bob,pw,note\n',
      adds: [['', 'bob', 'pw', 'note']],
    },
    {
      name: 'a header alone appends nothing',
      content: '"サービス名","ID","パスワード","メモ"\n',
      adds: [],
    },
  ];

  imports.forEach(({ name, content, adds }, index) => {
    test(`import: ${name}`, async () => {
      await restartPage(driver, [stored(alice)]);
      await importFrom(fixture(`case-${index}.csv`, content));
      await finished('インポートが完了しました');
      const expected = [
        stored(alice),
        ...adds.map(([service, id, pass, memo]) => ({ service, id, pass, memo })),
      ];
      assert.deepEqual(await accountList(driver), expected);
      await mirrorHolds(home, expected);
      await waitForToast(driver, '保存しました');
      assert.equal((await cards(driver)).length, expected.length);
      assert.equal(await isHidden(driver, 'settingsModal'), true);
      // Every card it adds opens from a click where its name stands, whatever the name.
      for (let position = 1; position < expected.length; position++) await openCardWhereNameStands(driver, position);
    });
  });

  test('cancelling either dialog changes nothing and says nothing', async () => {
    await restartPage(driver, [stored(alice)]);
    await exportTo(null);
    await importFrom(null);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await isHidden(driver, 'settingsModal'), false);
    assert.deepEqual(await alerts(driver), []);
    assert.deepEqual(await accountList(driver), [stored(alice)]);
    assert.equal(readMirror(home), undefined);
  });

  test('a name typed without an extension is saved with .csv', async () => {
    await restartPage(driver, [stored(alice)]);
    await exportTo(join(files, 'backup'));
    await finished('エクスポートが完了しました');
    assert.ok(existsSync(join(files, 'backup.csv')));
    assert.equal(readFileSync(join(files, 'backup.csv'), 'utf8').split('\n').length, 2);
  });

  /** Waits for the save dialog's own question whether to replace the file. */
  const newWindow = (within, known) => newDialogWindow(within, known, 'the question whether to replace the file');

  // Every word of the question whether to replace a file as it reads in English: heading,
  // secondary text and both buttons.
  const questionWords = ['file', 'named', 'already', 'exists', 'want', 'replace', 'replacing', 'overwrite', 'contents', 'cancel'];

  /**
   * Which of `words` a person reads in English in a window, once the reading matches `sign`, a
   * text that reads the same in every language. Reading pixels can miss a word now and then, so a
   * reading short of `expected` is taken again.
   */
  async function englishWordsIn(within, windowId, { words, sign, expected }) {
    let found;
    await waitFor(async () => {
      const text = await englishReadIn(within, windowId);
      if (!sign.test(text)) return false;
      found = words.filter((word) => new RegExp(`\\b${word}\\b`, 'i').test(text));
      return found.length >= expected.length;
    }, { what: `the window to show ${sign} and its words` }).catch((error) => {
      if (found === undefined) throw error;  // the sign never showed: nothing was read at all
    });
    return found;
  }

  /** The question's English words that a person reads in its window, once it shows the file's name. */
  async function englishWordsOfQuestion(within, question, expected) {
    return englishWordsIn(within, question, { words: questionWords, sign: /kept\.csv/, expected });
  }

  const replaceQuestions = [
    { typed: 'kept', desktop: 'English', words: questionWords },
    { typed: 'kept.csv', desktop: 'English', words: questionWords },
    // GTK asks about the name as typed in the desktop's language; the completed name's question must match it.
    { typed: 'kept', desktop: 'Japanese', words: [] },
  ];

  for (const { typed, desktop, words } of replaceQuestions) {
    test(`a file named as "${typed}" on a desktop in ${desktop} is replaced only after a yes, and a no keeps the dialog open`, async () => {
      const within = await sessionOn(desktop);
      await restartPage(within.driver, [stored(alice)]);
      const earlier = 'the earlier backup\n';
      const path = fixture('kept.csv', earlier);
      await openSettings(within.driver);
      await (await button(within.driver, 'CSVエクスポート', "//*[@id='settingsModal']")).click();
      const dialog = await windowTitled(within, 'Save File');
      const known = await visibleWindows(within);
      await answerFileDialog(within, dialog, join(files, typed));

      const question = await newWindow(within, known);
      assert.deepEqual(await englishWordsOfQuestion(within, question, words), words, `the question's English words on a desktop in ${desktop}`);
      await keysTo(within, question, { key: 'Escape' });
      await waitFor(async () => !(await visibleWindows(within)).includes(question), { what: 'the question to close' });
      assert.ok((await visibleWindows(within)).includes(dialog), 'the save dialog stays open after a no');
      assert.equal(readFileSync(path, 'utf8'), earlier);
      assert.deepEqual(await alerts(within.driver), []);

      await keysTo(within, dialog, { key: 'Return' });
      const again = await newWindow(within, known);
      await keysTo(within, again, { key: 'Return' });  // the question's default answer replaces the file
      await finished('エクスポートが完了しました', within);
      assert.equal(readFileSync(path, 'utf8'), `"サービス名","ID","パスワード","メモ"\n"Mail","alice","${stored(alice).pass}","personal"`);
      assert.equal(existsSync(join(files, 'kept')), false);
    });
  }

  // The buttons that the file dialogs name themselves, as they read in English. The dialogs keep
  // their English titles on every desktop: GTK has no words of its own for them.
  const chooserWords = ['cancel', 'save', 'open'];
  const choosers = [
    { caption: 'CSVエクスポート', title: 'Save File', desktop: 'English', words: ['cancel', 'save'] },
    { caption: 'CSVインポート', title: 'Open File', desktop: 'English', words: ['cancel', 'open'] },
    { caption: 'CSVエクスポート', title: 'Save File', desktop: 'Japanese', words: [] },
    { caption: 'CSVインポート', title: 'Open File', desktop: 'Japanese', words: [] },
  ];

  for (const { caption, title, desktop, words } of choosers) {
    test(`the ${title} dialog on a desktop in ${desktop} shows ${words.length ? words.join(' and ') : 'no English button'}`, async () => {
      const within = await sessionOn(desktop);
      await restartPage(within.driver);
      await openSettings(within.driver);
      await (await button(within.driver, caption, "//*[@id='settingsModal']")).click();
      const dialog = await windowTitled(within, title);
      try {
        // The places beside the files name the Documents folder, and the filter its CSV files, in
        // every language: a reading that shows neither is of a dialog not drawn yet, or read badly.
        const shown = await englishWordsIn(within, dialog, { words: chooserWords, sign: /documents|csv/i, expected: words });
        assert.deepEqual(shown, words, `the dialog's English buttons on a desktop in ${desktop}`);
      } finally {
        await keysTo(within, dialog, { key: 'Escape' });
        await waitFor(async () => !(await visibleWindows(within)).includes(dialog), { what: `the ${title} dialog to close` });
      }
    });
  }

  test('a write the system refuses reports the host text and leaves the settings open', async () => {
    // The tests run as root, which permission bits do not stop; /proc takes no new files from anyone.
    const target = '/proc/keplin-export.csv';
    await exportTo(target);
    const message = await waitFor(async () => (await alerts(driver)).find((text) => text.startsWith('エクスポート失敗: ')),
      { what: 'the failure message' });
    await dismissMessageBox(session);
    assert.match(message, /^エクスポート失敗: .*\/proc\/keplin-export\.csv/);
    assert.equal(await isHidden(driver, 'settingsModal'), false);
  });

  test('a stored list that is not a list fails both ways with nothing changed', async () => {
    await restartPage(driver, '{"not":"a list"}');
    await dismissMessageBox(session);
    await openSettings(driver);
    await (await button(driver, 'CSVエクスポート', "//*[@id='settingsModal']")).click();
    const exportMessage = await waitFor(async () => (await alerts(driver)).find((text) => text.startsWith('エクスポート失敗: ')),
      { what: 'the export failure' });
    assert.ok(exportMessage.length > 'エクスポート失敗: '.length);
    await dismissMessageBox(session);

    await importFrom(fixture('valid.csv', 'h\na,b,c\n'));
    await waitFor(async () => (await alerts(driver)).some((text) => text.startsWith('インポート失敗: ')),
      { what: 'the import failure' });
    await dismissMessageBox(session);
    assert.equal(await accounts(driver), '{"not":"a list"}');
    assert.equal(readMirror(home), undefined);
    assert.equal(await isHidden(driver, 'settingsModal'), false);
  });
});

describe('information window and donation link', () => {
  let session;
  let driver;
  let home;
  let opened;

  before(async () => {
    home = makeHome();
    opened = join(home.home, 'opened-url.txt');
    // A stand-in default browser that records the address it is given.
    const recorder = join(home.home, 'record-url.sh');
    writeFileSync(recorder, `#!/bin/sh\nprintf '%s' "$1" > '${opened}'\n`);
    chmodSync(recorder, 0o755);
    mkdirSync(join(home.dataHome, 'applications'), { recursive: true });
    writeFileSync(
      join(home.dataHome, 'applications', 'keplin-test-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test Browser\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
    );
    writeFileSync(
      join(home.configHome, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/https=keplin-test-browser.desktop\nx-scheme-handler/http=keplin-test-browser.desktop\n',
    );
    session = await startKeplin({ home, env: { BROWSER: recorder } });
    driver = session.driver;
  });

  after(async () => {
    await session?.quit();
    home.remove();
  });

  async function info() {
    return driver.executeScript(`return {
      hidden: document.getElementById('infoModal').classList.contains('hidden'),
      title: document.getElementById('infoTitle').textContent,
      body: document.getElementById('infoBody').textContent,
      headings: Array.from(document.querySelectorAll('#infoBody h4')).map((h) => h.textContent),
      scrollTop: document.getElementById('infoBody').scrollTop,
    };`);
  }

  const LICENCE = 'This software uses open-source components: WebKitGTK (LGPL-2.1), Tailwind CSS (MIT), and Lucide Icons (ISC).';
  const modes = [
    { caption: 'アプリ情報・ライセンス', title: 'アプリ情報・ライセンス', headings: [], contains: ['Keplin', 'Version 1.0.1 (Stable)', 'Third-Party Licenses', LICENCE] },
    { caption: '利用規約', title: '利用規約', headings: ['第1条（免責事項）', '第2条（データの管理）', '第3条（禁止事項）'], contains: ['開発者（Varnholt）'] },
    { caption: 'プライバシーポリシー', title: 'プライバシーポリシー', headings: ['1. 情報の収集と利用', '2. オフライン動作', '3. 外部サイトへのリンクについて'], contains: ['外部への送信は一切行いません。'] },
  ];

  for (const { caption, title, headings, contains } of modes) {
    test(`"${caption}" opens its page above the settings window`, async () => {
      await restartPage(driver);
      await openSettings(driver);
      await (await button(driver, caption, "//*[@id='settingsModal']")).click();
      const shown = await info();
      assert.equal(shown.hidden, false);
      assert.equal(shown.title, title);
      assert.deepEqual(shown.headings, headings);
      for (const text of contains) assert.ok(shown.body.includes(text), `the page reads "${text}"`);
      const onTop = await driver.executeScript(`
        const panel = document.querySelector('#infoModal > div').getBoundingClientRect();
        const hit = document.elementFromPoint(panel.left + panel.width / 2, panel.top + 10);
        return document.getElementById('infoModal').contains(hit);`);
      assert.equal(onTop, true, 'the information window lies above the settings window');
      await (await button(driver, '閉じる', "//*[@id='infoModal']")).click();
      assert.equal((await info()).hidden, true);
      assert.equal(await isHidden(driver, 'settingsModal'), false, 'the settings window stays open');
    });
  }

  test('any mode other than terms and privacy shows the licence page', async () => {
    for (const mode of [undefined, '', 'license', 'other', 'Terms']) {
      await page(driver, 'window.showAppInfo(args[0]);', mode);
      assert.equal((await info()).title, 'アプリ情報・ライセンス', `mode ${JSON.stringify(mode)}`);
    }
    await page(driver, 'window.closeInfo();');
  });

  test('the licence page shows the version of the settings label', async () => {
    await restartPage(driver);
    const label = await driver.executeScript(`
      return Array.from(document.querySelectorAll('#settingsModal span')).map((s) => s.textContent).find((t) => /^v\\d/.test(t));`);
    await page(driver, 'window.showAppInfo();');
    assert.equal(label, 'v1.0.1');
    assert.ok((await info()).body.includes(`Version ${label.slice(1)} (Stable)`));
    await page(driver, 'window.closeInfo();');
  });

  test('a new page replaces the whole body and starts at the top', async () => {
    await restartPage(driver);
    await openSettings(driver);
    await (await button(driver, 'アプリ情報・ライセンス', "//*[@id='settingsModal']")).click();
    const scrolled = await driver.executeScript(`
      const body = document.getElementById('infoBody');
      const filler = document.createElement('div');
      filler.id = 'filler';
      filler.style.height = '3000px';
      body.appendChild(filler);
      body.scrollTop = 1000;
      return body.scrollTop;`);
    assert.ok(scrolled > 0, 'the body could be scrolled');
    await page(driver, "window.showAppInfo('terms');");
    const shown = await info();
    assert.equal(shown.scrollTop, 0);
    assert.equal(shown.title, '利用規約');
    assert.equal(await driver.executeScript(`return document.getElementById('filler');`), null);
    await page(driver, 'window.closeInfo();');
  });

  test('Escape and overlay clicks leave the information window open and close the settings under it', async () => {
    await restartPage(driver);
    await openSettings(driver);
    await (await button(driver, '利用規約', "//*[@id='settingsModal']")).click();
    await driver.actions().move({ x: 4, y: 4, origin: Origin.VIEWPORT }).click().perform();
    assert.equal((await info()).hidden, false, 'an overlay click does nothing to it');
    assert.equal(await isHidden(driver, 'settingsModal'), false);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    assert.equal((await info()).hidden, false);
    assert.equal(await isHidden(driver, 'settingsModal'), true);
    await (await button(driver, '閉じる', "//*[@id='infoModal']")).click();
    assert.equal((await info()).hidden, true);
  });

  test('the donation button opens the donation page in the default browser', async () => {
    await restartPage(driver);
    rmSync(opened, { force: true });
    const before = await driver.getCurrentUrl();
    await (await button(driver, 'Coffee for the Dev?')).click();
    await waitFor(async () => existsSync(opened) && readFileSync(opened, 'utf8').length > 0, {
      what: 'the browser to be started',
    });
    assert.equal(readFileSync(opened, 'utf8'), donationUrl);
    assert.match(donationUrl, /^https:\/\//);
    assert.equal(await driver.getCurrentUrl(), before, 'the page does not navigate');
    assert.equal((await consoleLines(driver)).filter((line) => line.startsWith('error ')).length, 0);
  });

  test('an address the open pattern refuses ends in the console and the fallback window', async () => {
    await restartPage(driver);
    await driver.executeScript(`window.__opened = []; window.open = (...args) => { window.__opened.push(args); return null; };`);
    await page(driver, "await window.openUrl('ftp://files.example/x');");
    const line = await waitForConsole(driver, 'error ブラウザ起動エラー:');
    assert.ok(line.length > 'error ブラウザ起動エラー:'.length, 'the host text follows the label');
    assert.deepEqual(await driver.executeScript('return window.__opened;'), [['ftp://files.example/x', '_blank']]);
    assert.deepEqual(await alerts(driver), []);
  });
});

// The account book's store, list view, editor and delete confirmation, driven through the real window.
import { describe, test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, statSync } from 'node:fs';
import { By, Key, Origin } from 'selenium-webdriver';
import { makeHome, waitFor } from './harness.mjs';
import {
  MASK,
  accountList,
  accounts,
  addThroughEditor,
  button,
  cardAction,
  clipboard,
  cards,
  consoleLines,
  dismissMessageBox,
  editorValues,
  fillEditor,
  isHidden,
  mirrorHolds,
  mirrorPath,
  obfuscate,
  openCard,
  readMirror,
  freshPage,
  restartPage,
  startKeplin,
  stored,
  toastText,
  waitForConsole,
  waitForToast,
} from './page_helpers.mjs';

const alice = { service: 'Mail', id: 'alice', pass: 'hunter2', memo: 'personal' };
const bob = { service: 'Bank', id: 'bob', pass: 'Secr3t!', memo: '' };
const carol = { service: 'Shop', id: 'carol', pass: 'MorbelLiftWyndaX', memo: 'two\nlines' };

async function clickOverlayCorner(driver) {
  await driver.actions().move({ x: 4, y: 4, origin: Origin.VIEWPORT }).click().perform();
}

async function pressEscape(driver) {
  await driver.actions().sendKeys(Key.ESCAPE).perform();
}

const cancelWays = [
  ['the cancel button', async (driver) => (await button(driver, 'キャンセル', "//*[@id='modal']")).click()],
  ['a click on the overlay', clickOverlayCorner],
  ['the Escape key', pressEscape],
];

describe('account store and record editor', () => {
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
    await freshPage(driver, home, null);
  });

  async function book(list) {
    await restartPage(driver, list.map(stored));
  }

  test('the first save into an empty book stores, mirrors and shows the record as typed', async () => {
    assert.equal(await isHidden(driver, 'empty'), false, 'the empty-list notice shows');
    assert.deepEqual(await cards(driver), []);

    const record = { service: '<b>"quotes"</b>', id: "o'neil & co", pass: 'pässwörd é', memo: '  line 1\nline 2  ' };
    await addThroughEditor(driver, record);
    await waitForToast(driver, '保存しました');

    const expected = [{ service: record.service, id: record.id, pass: obfuscate(record.pass), memo: record.memo }];
    assert.equal(await accounts(driver), JSON.stringify(expected), 'local storage holds compact JSON');
    await mirrorHolds(home, expected);
    const bytes = readFileSync(mirrorPath(home));
    assert.deepEqual(bytes, Buffer.from(JSON.stringify(expected, null, 2), 'utf8'));
    assert.equal(bytes.at(-1), ']'.charCodeAt(0), 'no line end after the final bracket');
    assert.match(bytes.toString('utf8'), /^\[\n {2}\{\n {4}"service": /, 'two-space indentation, keys in order');

    assert.equal(await isHidden(driver, 'empty'), true);
    assert.equal(await isHidden(driver, 'modal'), true);
    const masked = await driver.executeScript(`return document.getElementById('card-0').outerHTML;`);
    assert.ok(!masked.includes('pässwörd'), 'a masked card holds no clear password');
    assert.equal(await driver.executeScript(`return document.querySelector('#list b');`), null, 'no markup from values');

    const shown = await driver.executeScript(`
      const card = document.getElementById('card-0');
      return { service: card.querySelector('[data-action="toggle"]').textContent,
               texts: Array.from(card.querySelectorAll('.card-text-box')).map((box) => box.textContent) };`);
    assert.equal(shown.service, record.service);
    assert.deepEqual(shown.texts, [record.id, MASK, 'line 1\nline 2']);

    // A card's icon is one element painted with the drawing its name gives.
    const passIcon = () => driver.executeScript(`
      const icon = document.getElementById('pass-icon-0');
      return { name: icon.getAttribute('data-lucide'), drawing: getComputedStyle(icon).webkitMaskImage };`);
    const maskedIcon = await passIcon();
    assert.equal(maskedIcon.name, 'eye');
    assert.match(maskedIcon.drawing, /^url\("data:image\/svg\+xml,/);

    await openCard(driver, 0);
    await driver.findElement(By.css('#card-0 [data-action="reveal"]')).click();
    assert.equal(await driver.findElement(By.id('pass-text-0')).getAttribute('textContent'), record.pass);
    const revealedIcon = await passIcon();
    assert.equal(revealedIcon.name, 'eye-off');
    assert.match(revealedIcon.drawing, /^url\("data:image\/svg\+xml,/);
    assert.notEqual(revealedIcon.drawing, maskedIcon.drawing, 'the reveal icon changes its drawing');
    await driver.findElement(By.css('#card-0 [data-action="reveal"]')).click();
    assert.equal(await driver.findElement(By.id('pass-text-0')).getAttribute('textContent'), MASK);
    assert.deepEqual(await passIcon(), maskedIcon);
  });

  test('a memo of blanks and line ends shows "No description"', async () => {
    await book([{ ...alice, memo: ' \n\t \n' }, { ...bob, memo: '' }]);
    const memos = await driver.executeScript(`
      return Array.from(document.querySelectorAll('.list-card')).map((card) =>
        Array.from(card.querySelectorAll('.card-text-box')).at(-1).textContent);`);
    assert.deepEqual(memos, ['No description', 'No description']);
  });

  test('a card opens and closes by its name; a closed body is drawn only while it fades out', async () => {
    await book([alice]);
    const state = `
      const wrap = document.getElementById('wrap-0');
      return { open: wrap.classList.contains('is-open'), rows: wrap.style.gridTemplateRows, opacity: wrap.style.opacity,
               turn: document.getElementById('arrow-0').style.transform,
               drawn: getComputedStyle(document.getElementById('body-0').parentElement).display !== 'none' };`;
    assert.deepEqual(await driver.executeScript(state),
      { open: false, rows: '0fr', opacity: '0', turn: '', drawn: false });
    await openCard(driver, 0);
    assert.deepEqual(await driver.executeScript(state),
      { open: true, rows: '1fr', opacity: '1', turn: 'rotate(180deg)', drawn: true });
    const closing = await driver.executeScript(`
      document.querySelector('#card-0 [data-action="toggle"]').click();
      ${state}`);
    assert.deepEqual(closing, { open: false, rows: '0fr', opacity: '0', turn: 'rotate(0deg)', drawn: true },
      'the body fades out before it is left undrawn');
    await waitFor(async () => !(await driver.executeScript(state)).drawn, { what: 'the closed body to be left undrawn' });
  });

  test('the form refuses a save while a required field is empty; an empty memo is accepted', async () => {
    for (const field of ['service', 'id', 'pass']) {
      await addThroughEditor(driver, { ...alice, [field]: '' });
      assert.equal(await isHidden(driver, 'modal'), false, `editor stays open without ${field}`);
      assert.equal(await accounts(driver), null, `nothing stored without ${field}`);
      await pressEscape(driver);
    }
    await addThroughEditor(driver, { ...alice, memo: '' });
    await waitFor(async () => (await accountList(driver)).length === 1, { what: 'the record without memo' });
  });

  test('saving an edit replaces the record in place and leaves the others', async () => {
    await book([alice, bob, carol]);
    await cardAction(driver, 1, 'edit');
    const values = await editorValues(driver);
    assert.deepEqual(values, { title: '情報を編集', service: bob.service, id: bob.id, pass: bob.pass, memo: bob.memo });
    await fillEditor(driver, { service: 'Bank 2', id: 'bob2', pass: 'n€w', memo: 'changed' });
    // € lies above U+00FF: the save stops, the edit stays under way.
    await (await button(driver, '保存', "//*[@id='modal']")).click();
    assert.equal(await isHidden(driver, 'modal'), false);
    assert.equal((await editorValues(driver)).title, '情報を編集');
    await fillEditor(driver, { service: 'Bank 2', id: 'bob2', pass: 'nëw', memo: 'changed' });
    await (await button(driver, '保存', "//*[@id='modal']")).click();
    await waitForToast(driver, '保存しました');

    const expected = [stored(alice), stored({ service: 'Bank 2', id: 'bob2', pass: 'nëw', memo: 'changed' }), stored(carol)];
    assert.deepEqual(await accountList(driver), expected);
    await mirrorHolds(home, expected);
    assert.deepEqual(await editorValues(driver), { title: '新規登録', service: '', id: '', pass: '', memo: '' });
  });

  for (const [way, cancel] of cancelWays) {
    test(`an edit abandoned by ${way} leaves an empty new-record editor behind`, async () => {
      await book([alice, bob]);
      await cardAction(driver, 0, 'edit');
      await cancel(driver);
      assert.equal(await isHidden(driver, 'modal'), true);
      await (await button(driver, '新規登録')).click();
      assert.deepEqual(await editorValues(driver), { title: '新規登録', service: '', id: '', pass: '', memo: '' });
      await fillEditor(driver, carol);
      await (await button(driver, '保存', "//*[@id='modal']")).click();
      await waitFor(async () => (await accountList(driver)).length === 3, { what: 'the appended record' });
      assert.deepEqual(await accountList(driver), [stored(alice), stored(bob), stored(carol)]);
    });
  }

  test('a cancelled new record keeps what was typed for the next opening', async () => {
    await (await button(driver, '新規登録')).click();
    await fillEditor(driver, alice);
    await (await button(driver, 'キャンセル', "//*[@id='modal']")).click();
    await (await button(driver, '新規登録')).click();
    assert.deepEqual(await editorValues(driver), { title: '新規登録', ...alice });
    await (await button(driver, '保存', "//*[@id='modal']")).click();
    await waitFor(async () => (await accountList(driver)).length === 1, { what: 'the saved record' });
    assert.deepEqual(await accountList(driver), [stored(alice)]);
  });

  test('a stored password that does not decode is edited as stored and saved obfuscated', async () => {
    await restartPage(driver, [{ service: 'Legacy', id: 'old', pass: 'abc!', memo: '' }]);
    await openCard(driver, 0);
    await cardAction(driver, 0, 'reveal');
    assert.equal(await driver.findElement(By.id('pass-text-0')).getAttribute('textContent'), 'abc!');
    await cardAction(driver, 0, 'edit');
    assert.equal((await editorValues(driver)).pass, 'abc!');
    await (await button(driver, '保存', "//*[@id='modal']")).click();
    await waitFor(async () => (await accountList(driver))[0].pass === obfuscate('abc!'), { what: 'the obfuscated value' });
    await mirrorHolds(home, [{ service: 'Legacy', id: 'old', pass: obfuscate('abc!'), memo: '' }]);
  });

  test('a password with あ is refused with the editor open and nothing stored', async () => {
    await book([alice]);
    await addThroughEditor(driver, { ...bob, pass: 'パスあ' });
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await isHidden(driver, 'modal'), false, 'the editor stays open');
    assert.deepEqual(await editorValues(driver), { title: '新規登録', ...bob, pass: 'パスあ' });
    assert.deepEqual(await accountList(driver), [stored(alice)]);
    // A mirror write of an earlier test may still land; this page must have sent none.
    assert.deepEqual((await consoleLines(driver)).filter((line) => line.includes('Documents')), []);
    assert.ok(!(readMirror(home) ?? '').includes(bob.service), 'no mirror write');
    assert.equal(await toastText(driver), null);
  });

  test('a revealed password stays revealed after a save, and every card closes', async () => {
    await book([alice, bob]);
    await openCard(driver, 1);
    await cardAction(driver, 1, 'reveal');
    await openCard(driver, 0);
    await addThroughEditor(driver, carol);
    await waitForToast(driver, '保存しました');
    assert.deepEqual(
      (await cards(driver)).map((card) => card.pass),
      [MASK, bob.pass, MASK],
    );
    const open = await driver.executeScript(`return document.querySelectorAll('.is-open').length;`);
    assert.equal(open, 0);
  });

  const deleteCases = [
    { revealed: [1], remove: 0, shows: [bob.pass, MASK] },
    { revealed: [1], remove: 1, shows: [MASK, MASK] },
    { revealed: [0, 2], remove: 1, shows: [alice.pass, carol.pass] },
    { revealed: [2], remove: 2, shows: [MASK, MASK] },
  ];
  for (const { revealed, remove, shows } of deleteCases) {
    test(`deleting record ${remove} with ${revealed.join(', ')} revealed keeps each reveal with its record`, async () => {
      await book([alice, bob, carol]);
      for (const position of revealed) {
        await openCard(driver, position);
        await cardAction(driver, position, 'reveal');
      }
      await cardAction(driver, remove, 'delete');
      assert.equal(await isHidden(driver, 'delConfirm'), false);
      assert.equal(await driver.findElement(By.id('delName')).getAttribute('textContent'), [alice, bob, carol][remove].service);
      await driver.findElement(By.id('btnConfirmDelete')).click();
      await waitForToast(driver, '保存しました');
      const left = [alice, bob, carol].filter((_, position) => position !== remove);
      assert.deepEqual(await accountList(driver), left.map(stored));
      await mirrorHolds(home, left.map(stored));
      assert.deepEqual((await cards(driver)).map((card) => card.pass), shows);
      // The reveal state must also survive the next full redraw.
      await addThroughEditor(driver, { service: 'Z', id: 'z', pass: 'z' });
      await waitFor(async () => (await cards(driver)).length === 3, { what: 'the redraw' });
      assert.deepEqual((await cards(driver)).map((card) => card.pass).slice(0, 2), shows);
    });
  }

  test('deleting the only record leaves the empty-list notice; markup in its name shows as text', async () => {
    await book([{ ...alice, service: '<img src=x onerror="window.__owned=1">' }]);
    await cardAction(driver, 0, 'delete');
    assert.equal(
      await driver.findElement(By.id('delName')).getAttribute('textContent'),
      '<img src=x onerror="window.__owned=1">',
    );
    await driver.findElement(By.id('btnConfirmDelete')).click();
    await waitFor(async () => (await accounts(driver)) === '[]', { what: 'the empty list' });
    assert.equal(await isHidden(driver, 'empty'), false);
    assert.equal(await isHidden(driver, 'delConfirm'), true);
    assert.equal(await driver.executeScript('return window.__owned;'), null);
    await mirrorHolds(home, []);
  });

  test('the delete confirmation closes without deleting by cancel, overlay click or Escape', async () => {
    await book([alice, bob]);
    for (const close of [
      async () => (await button(driver, 'キャンセル', "//*[@id='delConfirm']")).click(),
      () => clickOverlayCorner(driver),
      () => pressEscape(driver),
    ]) {
      await cardAction(driver, 0, 'delete');
      await close();
      assert.equal(await isHidden(driver, 'delConfirm'), true);
      // A later click on "削除" would act only through a fresh confirmation.
      await driver.executeScript(`document.getElementById('btnConfirmDelete').click();`);
    }
    assert.deepEqual(await accountList(driver), [stored(alice), stored(bob)]);
  });

  test('a double click on 保存 stores one record and on 削除 deletes one', async () => {
    await book([alice, bob, carol]);
    await (await button(driver, '新規登録')).click();
    await fillEditor(driver, { service: 'Twice', id: 't', pass: 't' });
    await driver.actions().doubleClick(await button(driver, '保存', "//*[@id='modal']")).perform();
    await waitForToast(driver, '保存しました');
    assert.equal((await accountList(driver)).filter((record) => record.service === 'Twice').length, 1);

    await cardAction(driver, 0, 'delete');
    await driver.actions().doubleClick(await driver.findElement(By.id('btnConfirmDelete'))).perform();
    await waitFor(async () => (await accountList(driver)).length === 3, { what: 'one deletion' });
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual((await accountList(driver)).map((record) => record.service), ['Bank', 'Shop', 'Twice']);
  });

  test('a failed mirror write keeps the change, closes the editor and shows no toast', async () => {
    mkdirSync(mirrorPath(home));
    await addThroughEditor(driver, alice);
    const line = await waitForConsole(driver, 'error Save to Documents failed:');
    assert.ok(line.length > 'error Save to Documents failed:'.length, 'the host error is logged with it');
    assert.equal(await isHidden(driver, 'modal'), true);
    assert.deepEqual(await accountList(driver), [stored(alice)]);
    assert.equal((await cards(driver)).length, 1);
    assert.equal(await toastText(driver), null);
    assert.ok(statSync(mirrorPath(home)).isDirectory());
  });

  test('copies go to the clipboard; two within 2 seconds show one toast that hides 2 seconds after the second', async () => {
    await book([alice]);
    await openCard(driver, 0);

    await cardAction(driver, 0, 'copy-id');
    const first = Date.now();
    await waitForToast(driver, 'コピーしました');
    await waitFor(async () => (await clipboard(session)) === alice.id, { what: 'the user ID on the clipboard' });

    await new Promise((r) => setTimeout(r, 1200 - (Date.now() - first)));
    await cardAction(driver, 0, 'copy-pass');
    const second = Date.now();
    await waitFor(async () => (await clipboard(session)) === alice.pass, { what: 'the password on the clipboard' });
    assert.equal(await driver.findElement(By.id('pass-text-0')).getAttribute('textContent'), MASK);

    await new Promise((r) => setTimeout(r, first + 2500 - Date.now()));
    assert.equal(await toastText(driver), 'コピーしました', 'the first timer was cancelled');
    await waitFor(async () => (await toastText(driver)) === null, { timeout: 4000, what: 'the toast to hide' });
    const hiddenAfter = Date.now() - second;
    assert.ok(hiddenAfter >= 1800 && hiddenAfter < 3000, `hidden ${hiddenAfter} ms after the second copy`);
  });

  test('the toast lets clicks through to what lies under it', async () => {
    await book([alice]);
    await openCard(driver, 0);
    await cardAction(driver, 0, 'copy-id');
    await waitForToast(driver, 'コピーしました');
    const hit = await driver.executeScript(`
      const toast = document.getElementById('toast');
      const box = toast.getBoundingClientRect();
      const under = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return { onToast: toast.contains(under), width: box.width };`);
    assert.ok(hit.width > 0, 'the toast is laid out');
    assert.equal(hit.onToast, false);
  });

  test('an account value that is not a list stops every operation and is never overwritten', async () => {
    await restartPage(driver, '{"service":"x"}');
    await dismissMessageBox(session);
    assert.deepEqual(await cards(driver), []);
    await addThroughEditor(driver, alice);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await accounts(driver), '{"service":"x"}');
    assert.equal(await isHidden(driver, 'modal'), false);
    assert.equal(readMirror(home), undefined);
  });
});

describe('card grid against the window width', () => {
  test('below 640 pixels one column of cards, from 640 pixels two', async () => {
    const session = await startKeplin();
    try {
      const { driver } = session;
      await restartPage(driver, [alice, bob, carol].map(stored));
      const columnsAt = async (width) => {
        await driver.manage().window().setRect({ width, height: 600 });
        await waitFor(async () => (await driver.executeScript('return window.innerWidth;')) === width, {
          what: `a viewport ${width} pixels wide`,
        });
        return driver.executeScript(`
          const tops = Array.from(document.querySelectorAll('.list-card')).map((card) => card.getBoundingClientRect().top);
          return tops.filter((top) => top === tops[0]).length;`);
      };
      assert.equal(await columnsAt(639), 1);
      assert.equal(await columnsAt(640), 2);
      assert.equal(await columnsAt(800), 2);
    } finally {
      await session.quit();
    }
  });
});

describe('account book across a restart of the program', () => {
  test('records persist and every password is masked again', async () => {
    const home = makeHome();
    let session = await startKeplin({ home });
    try {
      await addThroughEditor(session.driver, alice);
      await waitForToast(session.driver, '保存しました');
      await openCard(session.driver, 0);
      await cardAction(session.driver, 0, 'reveal');
    } finally {
      await session.quit();
    }
    session = await startKeplin({ home });
    try {
      assert.deepEqual(await accountList(session.driver), [stored(alice)]);
      assert.deepEqual((await cards(session.driver)).map((card) => card.pass), [MASK]);
    } finally {
      await session.quit();
      home.remove();
    }
  });
});

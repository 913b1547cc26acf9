// Stored account lists in shapes the page does not make itself (another version, a hand edit, a full
// disk), driven through the real window: what the cards and the editor show, and what a save stores.
import { describe, test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { waitFor } from './harness.mjs';
import {
  accounts,
  alerts,
  button,
  cardAction,
  clipboard,
  deobfuscate,
  dismissMessageBox,
  editorValues,
  freshPage,
  isHidden,
  mirrorHolds,
  obfuscate,
  openCard,
  openCardWhereNameStands,
  page,
  readMirror,
  restartPage,
  startKeplin,
  startupMessage,
  stored,
  waitForConsole,
  waitForToast,
} from './page_helpers.mjs';

const UNREADABLE = '保存されているアカウント一覧を読み込めませんでした。データは変更せず、そのまま残しています。';

const alice = { service: 'Mail', id: 'alice', pass: 'hunter2', memo: 'personal' };
const bob = { service: 'Bank', id: 'bob', pass: 'Secr3t!', memo: '' };
const carol = { service: 'Shop', id: 'carol', pass: 'pässwörd', memo: 'two\nlines' };

/** What each card shows, its password revealed for the reading and masked again. */
async function cardFaces(driver) {
  return driver.executeScript(`
    return Array.from(document.getElementById('list').children).map((card) => {
      const reveal = card.querySelector('[data-action="reveal"]');
      reveal.click();
      const boxes = card.querySelectorAll('.card-text-box');
      const face = { card: card.id, service: card.querySelector('[data-action="toggle"]').textContent,
        id: boxes[0].textContent, pass: boxes[1].textContent, memo: boxes[2].textContent };
      reveal.click();
      return face;
    });`);
}

function face(card, { service, id, pass, memo }) {
  return { card, service, id, pass, memo: memo.trim() || 'No description' };
}

const NEW_EDITOR = { title: '新規登録', service: '', id: '', pass: '', memo: '' };

// `edit` names the card whose editor is opened (none: the new-record editor), after its copy buttons
// and delete prompt have been checked against what the editor shows; `type` is what is typed into it
// before 保存; `after` is the stored list after the save, or the untouched value when the stored list
// cannot be read.
const books = [
  {
    name: 'a record without a memo, saved unchanged, gets an empty one',
    value: [{ service: 'Mail', id: 'alice', pass: obfuscate('hunter2') }],
    cards: [face('card-0', { ...alice, memo: '' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'Mail', id: 'alice', pass: 'hunter2', memo: '' },
    type: {},
    after: [{ service: 'Mail', id: 'alice', pass: obfuscate('hunter2'), memo: '' }],
  },
  {
    name: 'a null memo, saved unchanged, becomes empty text and the keys take their order',
    value: [{ memo: null, pass: obfuscate('hunter2'), id: 'alice', service: 'Mail' }],
    cards: [face('card-0', { ...alice, memo: '' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'Mail', id: 'alice', pass: 'hunter2', memo: '' },
    type: {},
    after: [{ service: 'Mail', id: 'alice', pass: obfuscate('hunter2'), memo: '' }],
  },
  {
    name: 'numbers show as their text, and saving the record unchanged stores that text',
    value: [{ service: 42, id: 7, pass: obfuscate('pw'), memo: 1234 }],
    cards: [face('card-0', { service: '42', id: '7', pass: 'pw', memo: '1234' })],
    edit: 0,
    editor: { title: '情報を編集', service: '42', id: '7', pass: 'pw', memo: '1234' },
    type: {},
    after: [{ service: '42', id: '7', pass: obfuscate('pw'), memo: '1234' }],
  },
  {
    name: 'booleans show as their text, and saving the record unchanged stores that text',
    value: [{ service: true, id: false, pass: obfuscate('pw'), memo: true }],
    cards: [face('card-0', { service: 'true', id: 'false', pass: 'pw', memo: 'true' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'true', id: 'false', pass: 'pw', memo: 'true' },
    type: {},
    after: [{ service: 'true', id: 'false', pass: obfuscate('pw'), memo: 'true' }],
  },
  {
    // The stored password is its obfuscated form, so a number there is read as that form in text.
    name: 'a password stored as a number reads as its text stored would, and an unchanged save stores that text',
    value: [{ service: 'PIN', id: 'carol', pass: 4001, memo: '' }, { service: 'PIN', id: 'dave', pass: '4001', memo: '' }],
    cards: [face('card-0', { service: 'PIN', id: 'carol', pass: deobfuscate('4001'), memo: '' }),
      face('card-1', { service: 'PIN', id: 'dave', pass: deobfuscate('4001'), memo: '' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'PIN', id: 'carol', pass: deobfuscate('4001'), memo: '' },
    type: {},
    after: [{ service: 'PIN', id: 'carol', pass: '4001', memo: '' }, { service: 'PIN', id: 'dave', pass: '4001', memo: '' }],
  },
  {
    name: 'a list left empty keeps its stored value when the record is saved unchanged; a number beside it becomes text',
    value: [{ service: 'Shop', id: 1001, pass: obfuscate('pässwörd'), memo: ['a', 'b'] }],
    cards: [face('card-0', { service: 'Shop', id: '1001', pass: 'pässwörd', memo: '' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'Shop', id: '1001', pass: 'pässwörd', memo: '' },
    type: {},
    after: [{ service: 'Shop', id: '1001', pass: obfuscate('pässwörd'), memo: ['a', 'b'] }],
  },
  {
    name: 'records without a user ID or a password show them empty; only what is typed is added',
    value: [{ service: 'Mail', pass: obfuscate('hunter2') }, { memo: 'note', id: 'bob', service: 'Bank' }],
    cards: [face('card-0', { service: 'Mail', id: '', pass: 'hunter2', memo: '' }),
      face('card-1', { service: 'Bank', id: 'bob', pass: '', memo: 'note' })],
    edit: 1,
    editor: { title: '情報を編集', service: 'Bank', id: 'bob', pass: '', memo: 'note' },
    type: { pass: 'Secr3t!' },
    after: [{ service: 'Mail', pass: obfuscate('hunter2') }, { service: 'Bank', id: 'bob', pass: obfuscate('Secr3t!'), memo: 'note' }],
  },
  {
    name: 'objects, lists and null show empty, numbers as their text; records not edited stay as stored',
    value: [
      { service: 'Shop', id: { login: 'carol' }, pass: obfuscate('pässwörd'), memo: 42 },
      { service: ['Bank'], id: 7, pass: 1234, memo: { text: 'x' } },
      { service: null, id: null, pass: null, memo: null },
    ],
    cards: [face('card-0', { service: 'Shop', id: '', pass: 'pässwörd', memo: '42' }),
      face('card-1', { service: '', id: '7', pass: deobfuscate('1234'), memo: '' }),
      face('card-2', { service: '', id: '', pass: '', memo: '' })],
    edit: 0,
    editor: { title: '情報を編集', service: 'Shop', id: '', pass: 'pässwörd', memo: '42' },
    type: { id: 'carol' },
    after: [
      { service: 'Shop', id: 'carol', pass: obfuscate('pässwörd'), memo: '42' },
      { service: ['Bank'], id: 7, pass: 1234, memo: { text: 'x' } },
      { service: null, id: null, pass: null, memo: null },
    ],
  },
  {
    name: 'entries that are not objects stay in place and every record shows at its own position',
    value: [null, stored(alice), 5, 'text', [stored(bob)], stored(bob), true],
    cards: [face('card-1', alice), face('card-5', bob)],
    edit: 5,
    editor: { title: '情報を編集', ...bob },
    type: { memo: 'changed' },
    after: [null, stored(alice), 5, 'text', [stored(bob)], stored({ ...bob, memo: 'changed' }), true],
  },
  {
    name: 'a list of entries that are not objects shows the empty notice and takes a new record at its end',
    value: [null, 3, 'x'],
    cards: [],
    editor: NEW_EDITOR,
    type: alice,
    after: [null, 3, 'x', stored(alice)],
  },
  {
    name: 'a value that is not JSON is reported at start and never overwritten',
    value: '[{"service":"Mail",',
    unreadable: true,
    cards: [],
    editor: NEW_EDITOR,
    type: alice,
    after: '[{"service":"Mail",',
  },
  {
    name: 'a JSON value that is not a list is reported at start and never overwritten',
    value: '{"service":"Mail","id":"alice"}',
    unreadable: true,
    cards: [],
    editor: NEW_EDITOR,
    type: alice,
    after: '{"service":"Mail","id":"alice"}',
  },
];

describe('stored lists in an unusual shape', () => {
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

  async function save() {
    await (await button(driver, '保存', "//*[@id='modal']")).click();
  }

  for (const { name, value, unreadable, cards, edit, editor, type, after } of books) {
    test(name, async () => {
      await restartPage(driver, value);
      if (unreadable) {
        assert.deepEqual(await startupMessage(session, UNREADABLE), { once: true, sameText: true });
      }
      assert.deepEqual(await cardFaces(driver), cards);
      assert.equal(await isHidden(driver, 'empty'), cards.length > 0 || Boolean(unreadable), 'the empty-list notice');

      if (edit === undefined) {
        await (await button(driver, '新規登録')).click();
      } else {
        // The card's copies and its delete prompt give what its editor shows.
        await openCard(driver, edit);
        for (const [action, text] of [['copy-id', editor.id], ['copy-pass', editor.pass]]) {
          await cardAction(driver, edit, action);
          // An empty text leaves the clipboard without any text to read.
          await waitFor(async () => ((await clipboard(session)) ?? '') === text, { what: `${action} to copy "${text}"` });
        }
        await cardAction(driver, edit, 'delete');
        assert.equal(await driver.findElement(By.id('delName')).getAttribute('textContent'), editor.service, 'the delete prompt');
        await (await button(driver, 'キャンセル', "//*[@id='delConfirm']")).click();
        await cardAction(driver, edit, 'edit');
      }
      assert.deepEqual(await editorValues(driver), editor);
      await driver.executeScript(
        `for (const [field, value] of Object.entries(arguments[0])) {
           document.getElementById('f' + field[0].toUpperCase() + field.slice(1)).value = value;
         }`,
        type,
      );
      await save();

      if (unreadable) {
        await new Promise((r) => setTimeout(r, 300));
        assert.equal(await accounts(driver), after);
        assert.equal(await isHidden(driver, 'modal'), false, 'the editor stays open');
        assert.equal(readMirror(home), undefined);
        return;
      }
      await waitForToast(driver, '保存しました');
      assert.equal(await accounts(driver), JSON.stringify(after), 'the stored list, keys in their order');
      await mirrorHolds(home, after);
      assert.equal(await isHidden(driver, 'modal'), true);
    });
  }

  // Where each part of a card's title row lies, taken from the card's own corner.
  async function titleRow(position) {
    return driver.executeScript(`
      const card = document.getElementById('card-' + arguments[0]);
      const corner = card.getBoundingClientRect();
      const place = (node) => {
        const box = node.getBoundingClientRect();
        return { left: box.left - corner.left, top: box.top - corner.top, width: box.width, height: box.height };
      };
      const row = card.firstElementChild;
      return { row: place(row), ...Object.fromEntries(['drag', 'toggle', 'edit', 'delete'].map((action) =>
        [action, place(row.querySelector('[data-action="' + action + '"]'))])),
        arrow: place(document.getElementById('arrow-' + arguments[0])) };`, position);
  }

  // Values that show as an empty name: the empty text that a CSV line without a name brings in, and
  // stored values that have no text form.
  const emptyNames = [
    ['empty text', ''],
    ['null', null],
    ['a list', ['Bank']],
    ['an object', { name: 'Bank' }],
  ];
  for (const [name, service] of emptyNames) {
    test(`a card whose name is ${name} lies like a named one and opens from a click where its name stands`, async () => {
      await restartPage(driver, [stored(alice), { service, id: 'bob', pass: obfuscate('Secr3t!'), memo: '' }]);
      assert.deepEqual(await titleRow(1), await titleRow(0), 'the title row of the nameless card against the named one');
      await openCardWhereNameStands(driver, 1);
      const userId = await driver.executeScript(`
        const box = document.querySelector('#card-1 .card-text-box');
        const at = box.getBoundingClientRect();
        return { text: box.textContent, onTop: box.contains(document.elementFromPoint(at.left + 4, at.top + at.height / 2)) };`);
      assert.deepEqual(userId, { text: 'bob', onTop: true }, 'the user ID shows');
      await cardAction(driver, 1, 'copy-id');
      await waitFor(async () => (await clipboard(session)) === 'bob', { what: "bob's user ID on the clipboard" });
    });
  }

  test('with entries that are not objects, every control of a card acts on its own record', async () => {
    await restartPage(driver, [null, stored(alice), 5, stored(bob), 'x', stored(carol)]);
    await openCard(driver, 3);
    await cardAction(driver, 3, 'reveal');
    assert.equal(await driver.findElement(By.id('pass-text-3')).getAttribute('textContent'), bob.pass);
    await openCard(driver, 5);
    await cardAction(driver, 5, 'copy-id');
    await waitFor(async () => (await clipboard(session)) === carol.id, { what: "carol's user ID on the clipboard" });

    await cardAction(driver, 1, 'delete');
    assert.equal(await driver.findElement(By.id('delName')).getAttribute('textContent'), alice.service);
    await driver.findElement(By.id('btnConfirmDelete')).click();
    await waitForToast(driver, '保存しました');
    assert.equal(await accounts(driver), JSON.stringify([null, 5, stored(bob), 'x', stored(carol)]));
    const afterDelete = await cardFaces(driver);
    assert.deepEqual(afterDelete.map((each) => each.card), ['card-2', 'card-4']);
    assert.equal(await driver.findElement(By.id('pass-text-2')).getAttribute('textContent'), bob.pass,
      "bob's password stays revealed at his new position");

    // Drag bob onto carol: the two records trade the places of the records, the other entries stay.
    const handle = await driver.findElement(By.css('#card-2 [data-action="drag"]'));
    const target = await driver.findElement(By.id('card-4'));
    await driver.actions().move({ origin: handle }).press().move({ origin: target }).release().perform();
    await waitForConsole(driver, 'log 同期完了。すべて正常です。');
    const reordered = [null, 5, stored(carol), 'x', stored(bob)];
    assert.equal(await accounts(driver), JSON.stringify(reordered));
    await mirrorHolds(home, reordered);
    const numbered = await driver.executeScript(`
      return Array.from(document.getElementById('list').children).map((card) =>
        card.id + ' ' + card.querySelector('[id^="pass-text-"]').id + ' ' + card.querySelector('[data-action="toggle"]').textContent);`);
    assert.deepEqual(numbered, ['card-2 pass-text-2 Shop', 'card-4 pass-text-4 Bank']);
    assert.equal(await driver.findElement(By.id('pass-text-4')).getAttribute('textContent'), bob.pass);

    await cardAction(driver, 2, 'edit');
    assert.deepEqual(await editorValues(driver), { title: '情報を編集', ...carol });
  });

  test('a save that local storage refuses says why and keeps the editor open with what was typed', async () => {
    await restartPage(driver, [stored(alice)]);
    // Fill the origin's storage with ever smaller values until not even one more character fits.
    const fillers = await page(driver, `
      let count = 0;
      for (let size = 1 << 20; size >= 1;) {
        try {
          localStorage.setItem('filler-' + count, 'x'.repeat(size));
          count++;
        } catch {
          size = Math.floor(size / 2);
        }
      }
      return count;`);
    const removeFillers = () => page(driver, `for (let i = 0; i < arguments[0]; i++) localStorage.removeItem('filler-' + i);`, fillers);
    try {
      await cardAction(driver, 0, 'edit');
      const typed = { ...alice, memo: 'a memo longer than the one stored' };
      await driver.executeScript(`document.getElementById('fMemo').value = arguments[0];`, typed.memo);
      await save();
      const message = await waitFor(async () => (await alerts(driver)).find((text) => text.startsWith('保存失敗: ')),
        { what: 'the failure message' });
      await dismissMessageBox(session);
      assert.match(message, /^保存失敗: .*quota/i, "the engine's reason follows");
      assert.equal(await isHidden(driver, 'modal'), false, 'the editor stays open');
      assert.deepEqual(await editorValues(driver), { title: '情報を編集', ...typed });
      assert.equal(await accounts(driver), JSON.stringify([stored(alice)]));
      assert.equal(readMirror(home), undefined);

      await removeFillers();
      await save();
      await waitForToast(driver, '保存しました');
      assert.equal(await accounts(driver), JSON.stringify([stored(typed)]), 'the edit still replaces its record');
    } finally {
      await removeFillers();
    }
  });

  const refusedWrites = [
    {
      name: 'a delete',
      act: async () => {
        await cardAction(driver, 0, 'delete');
        await driver.findElement(By.id('btnConfirmDelete')).click();
      },
      prefix: '削除失敗: ',
      open: 'delConfirm',
    },
    {
      name: 'a reorder',
      act: async () => {
        const handle = await driver.findElement(By.css('#card-0 [data-action="drag"]'));
        await driver.actions().move({ origin: handle }).press()
          .move({ origin: await driver.findElement(By.id('card-1')) }).release().perform();
      },
      prefix: '並べ替え失敗: ',
    },
  ];
  for (const { name, act, prefix, open } of refusedWrites) {
    test(`${name} that local storage refuses says why and reports no success`, async () => {
      await restartPage(driver, [stored(alice), stored(bob)]);
      await driver.executeScript(`
        window.__refuse = Storage.prototype.setItem;
        Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };`);
      try {
        await act();
        const message = await waitFor(async () => (await alerts(driver)).find((text) => text.startsWith(prefix)),
          { what: 'the failure message' });
        await dismissMessageBox(session);
        assert.equal(message, `${prefix}The quota has been exceeded.`);
      } finally {
        await driver.executeScript('Storage.prototype.setItem = window.__refuse;');
      }
      assert.equal(await accounts(driver), JSON.stringify([stored(alice), stored(bob)]));
      if (open) assert.equal(await isHidden(driver, open), false, 'the dialog stays open');
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(readMirror(home), undefined);
      assert.equal(await driver.executeScript(`return document.getElementById('toast').classList.contains('hidden');`), true);
    });
  }
});

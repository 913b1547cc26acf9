// The page's own work on large books, in the real program driven through WebKitWebDriver. Prints
// medians over several runs; the targets are printed beside them, never asserted.
//
// - save and delete with 1,000 records: from the submit (the click) to the dialog's closing step, which
//   comes before the redraw; the redraw of the whole list after it; the handler's whole work up to its
//   first bridge call; and the same up to the next frame. The dialog is shown for a frame before the
//   click, and each action comes a second after the frame of the one before, as a person's would
//   (opening the editor or the confirmation and clicking in it take longer). A second pass acts at
//   once, while the engine is still busy with the cards it has just drawn (they fade in for 0.3 s),
//   which makes tearing them down dearer;
// - CSV import of 10,000 rows into an empty book: from the open dialog's answer reaching the page to the
//   completion message, and the parse and store part alone;
// - CSV export of 10,000 records: from the save dialog's answer reaching the page to the completion
//   message, and the CSV text alone;
// - for both dialogs, the time from the Return key to their answer: the GTK dialog reading the path that
//   the benchmark typed into its location entry, which no part of the program takes part in.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  alerts,
  answerFileDialog,
  button,
  restartPage,
  dismissMessageBox,
  isHidden,
  page,
  openSettings,
  startKeplin,
  windowTitled,
  visibleWindows,
} from '../tests/e2e/page_helpers.mjs';
import { waitFor } from '../tests/e2e/harness.mjs';

const runs = Number(process.env.RUNS ?? 7);
const csvRuns = Number(process.env.CSV_RUNS ?? 3);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function report(what, values, target) {
  const shown = values.map((v) => v.toFixed(1)).join(', ');
  const goal = target === undefined ? '' : `, target ≤ ${target} ms (${(median(values) / target).toFixed(2)} of it)`;
  console.log(`${what}: median ${median(values).toFixed(1)} ms${goal}  [${shown}]`);
}

/** `count` stored records made with the page's own obfuscation. */
async function fillBook(driver, count) {
  await page(driver, `
    const [count] = args;
    const { encryptPassword } = await import('./main.js');
    const list = Array.from({ length: count }, (_, n) => ({
      service: 'Service ' + n, id: 'user' + n + '@example.org', pass: encryptPassword('pw-' + n + '-secret'),
      memo: n % 3 ? 'memo line for record ' + n : '' }));
    localStorage.setItem('accounts', JSON.stringify(list));`, count);
}

const nextFrame = 'await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));';

// Stamps the moment the page adds `hidden` to the dialog `id`: its closing step. Then stamps the redraw
// that follows it: it starts when the page looks up the card list and ends when the cards are in it.
const stampClosing = `
  const stampClosing = (id) => {
    const classes = document.getElementById(id).classList;
    delete classes.add;
    const add = classes.add;
    window.__closedAt = undefined;
    window.__redrawFrom = undefined;
    window.__redrawTo = undefined;
    classes.add = function (...names) {
      if (names.includes('hidden') && window.__closedAt === undefined) window.__closedAt = performance.now();
      return add.apply(this, names);
    };
    if (!window.__redrawStamped) {
      window.__redrawStamped = true;
      const lookUp = document.getElementById.bind(document);
      document.getElementById = (name) => {
        if (name === 'list' && window.__closedAt !== undefined && window.__redrawFrom === undefined) {
          window.__redrawFrom = performance.now();
        }
        return lookUp(name);
      };
      const list = lookUp('list');
      list.appendChild = function (...nodes) {
        const appended = HTMLElement.prototype.appendChild.apply(this, nodes);
        window.__redrawTo = performance.now();
        return appended;
      };
    }
  };
  const redrawTook = () => window.__redrawTo - window.__redrawFrom;`;

/**
 * Runs `open`, which shows the dialog `dialog`, clicks `button` in it and times the click's steps. The
 * dialog is shown for a frame first: a person sees it before clicking, so the page's reactions to its
 * opening have run by then. The list must show `cards` cards afterwards.
 */
async function timeClick(driver, { open, dialog, button, cards }) {
  const times = await page(driver, `
    const [dialog, button] = args;
    ${stampClosing}
    ${open}
    stampClosing(dialog);
    ${nextFrame}
    const started = performance.now();
    document.querySelector(button).click();
    const handled = performance.now() - started;
    ${nextFrame}
    return { closed: window.__closedAt - started, redraw: redrawTook(), handled, framed: performance.now() - started,
             count: document.getElementById('list').children.length };`, dialog, button);
  if (times.count !== cards) throw new Error(`the list shows ${times.count} cards after the ${dialog} click, not ${cards}`);
  return times;
}

async function measureSaveAndDelete(driver, { paced }) {
  const save = { closed: [], redraw: [], handled: [], framed: [] };
  const remove = { closed: [], redraw: [], handled: [], framed: [] };
  const record = (into, times) => {
    for (const key of Object.keys(into)) into[key].push(times[key]);
  };
  const pace = () => new Promise((done) => setTimeout(done, paced ? 1000 : 0));
  for (let i = 0; i < runs; i++) {
    await fillBook(driver, 999);
    await pace();
    record(save, await timeClick(driver, {
      open: `
        for (const [id, value] of [['fService', 'Bench'], ['fId', 'bench'], ['fPass', 'bench-pass'], ['fMemo', '']])
          document.getElementById(id).value = value;
        window.openModal();`,
      dialog: 'modal', button: '#modal button[type="submit"]', cards: 1000,
    }));
    await pace();
    record(remove, await timeClick(driver, {
      open: 'window.deleteItem(500);', dialog: 'delConfirm', button: '#btnConfirmDelete', cards: 999,
    }));
  }
  if (!paced) {
    console.log('acting at once after the previous frame:');
    report('  renderList of 1,000 records after a save', save.redraw);
    report('  renderList of 999 records after a delete', remove.redraw);
    return;
  }
  report('save with 1,000 records, submit to editor closed', save.closed, 50);
  report('  renderList of 1,000 records after it', save.redraw, 150);
  report('  the whole handler up to the mirror write', save.handled);
  report('  the same, to the next frame', save.framed);
  report('delete with 1,000 records, confirm to dialog closed', remove.closed);
  report('  renderList of 999 records after it', remove.redraw, 150);
  report('  the whole handler up to the mirror write', remove.handled);
  report('  the same, to the next frame', remove.framed);
}

function csvOf(count) {
  const lines = ['"サービス名","ID","パスワード","メモ"'];
  for (let n = 0; n < count; n++) lines.push(`"Service ${n}","user${n}","cHctJHtuLXNlY3JldA==","memo, with ""quotes"" ${n}"`);
  return lines.join('\n');
}

/**
 * Clicks a CSV button, answers its dialog with `path`, and measures from the dialog's answer reaching
 * the page to the completion message. Also returns the time from the Return key to that answer; the
 * two clocks are the machine's wall clock.
 */
async function throughDialog(session, caption, title, path, message) {
  const { driver } = session;
  await page(driver, `
    window.__doneAt = undefined;
    window.__answerAt = undefined;
    if (!window.__timedAlert) {
      window.__timedAlert = true;
      const now = () => performance.timeOrigin + performance.now();
      const previous = window.alert;
      window.alert = (text) => { window.__doneAt = now(); return previous(text); };
      const bridge = window.__BRIDGE__;
      const stamped = (ask) => async (...args) => { const answer = await ask(...args); window.__answerAt = now(); return answer; };
      window.__BRIDGE__ = { ...bridge, dialog: { ...bridge.dialog, open: stamped(bridge.dialog.open), save: stamped(bridge.dialog.save) } };
    }`);
  if (await isHidden(driver, 'settingsModal')) await openSettings(driver);
  await (await button(driver, caption, "//*[@id='settingsModal']")).click();
  const dialog = await windowTitled(session, title);
  const keyed = await answerFileDialog(session, dialog, path, { openDialog: title === 'Open File' }).then(() => Date.now());
  // Earlier runs left the same message behind: wait for this run's own completion stamp.
  const { answerAt, doneAt } = await waitFor(async () => driver.executeScript(
    'return window.__doneAt && { answerAt: window.__answerAt, doneAt: window.__doneAt };'), {
    timeout: 60000, what: `the message "${message}"`,
  });
  if (!(await alerts(driver)).includes(message)) throw new Error(`the page did not report "${message}"`);
  await dismissMessageBox(session);
  await waitFor(async () => !(await visibleWindows(session)).includes(dialog), { what: `the ${title} dialog to close` });
  return { took: doneAt - answerAt, answering: answerAt - keyed };
}

async function measureCsv(session, files) {
  const { driver } = session;
  const source = join(files, 'import.csv');
  writeFileSync(source, csvOf(10000));
  const imports = [];
  const answering = [];
  const parses = [];
  const exports = [];
  const texts = [];
  for (let i = 0; i < csvRuns; i++) {
    await restartPage(driver, []);
    const imported = await throughDialog(session, 'CSVインポート', 'Open File', source, 'インポートが完了しました');
    imports.push(imported.took);
    answering.push(imported.answering);
    const count = await page(driver, `return JSON.parse(localStorage.getItem('accounts')).length;`);
    if (count !== 10000) throw new Error(`the import stored ${count} records, not 10000`);

    parses.push(await page(driver, `
      const [text] = args;
      const { csvToAccounts } = await import('./main.js');
      const started = performance.now();
      const list = JSON.parse(localStorage.getItem('accounts') || '[]').concat(csvToAccounts(text));
      localStorage.setItem('bench-import', JSON.stringify(list));
      const took = performance.now() - started;
      localStorage.removeItem('bench-import');
      return took;`, csvOf(10000)));

    const exported = await throughDialog(session, 'CSVエクスポート', 'Save File', join(files, `export-${i}.csv`), 'エクスポートが完了しました');
    exports.push(exported.took);
    answering.push(exported.answering);
    texts.push(await page(driver, `
      const { accountsToCsv } = await import('./main.js');
      const started = performance.now();
      const csv = accountsToCsv(JSON.parse(localStorage.getItem('accounts')));
      return csv.length > 0 ? performance.now() - started : -1;`));
  }
  report('import of 10,000 CSV rows into an empty book, dialog answered to completion message', imports, 1000);
  report('  parse and store alone', parses);
  report('export of 10,000 records, dialog answered to completion message', exports, 500);
  report('  CSV text alone', texts);
  report('either dialog, the Return key in its location entry to its answer', answering);
}

const files = mkdtempSync(join(tmpdir(), 'keplin-bench-'));
const session = await startKeplin();
try {
  await measureSaveAndDelete(session.driver, { paced: true });
  await measureSaveAndDelete(session.driver, { paced: false });
  await measureCsv(session, files);
} finally {
  await session.quit();
  rmSync(files, { recursive: true, force: true });
}

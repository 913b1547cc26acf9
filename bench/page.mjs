// The page's own work on large books, in the real program driven through WebKitWebDriver. Prints
// medians over several runs; the targets are printed beside them, never asserted.
//
// - save and delete with 1,000 records: the handler's work up to its first bridge call (obfuscate,
//   read and write local storage, redraw the whole list), and the same up to the next frame;
// - the redraw alone, taken as a save minus the same save's storage work (read, parse, stringify, write);
// - CSV import of 10,000 rows: from the open dialog's answer (the Return key) to the completion message,
//   and the parse and store part alone;
// - CSV export of 10,000 records: from the save dialog's answer to the completion message, and the CSV
//   text alone.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import {
  alerts,
  answerFileDialog,
  button,
  dismissMessageBox,
  isHidden,
  page,
  settled,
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

async function measureSaveAndDelete(driver) {
  const save = [];
  const saveFrame = [];
  const storage = [];
  const remove = [];
  const removeFrame = [];
  for (let i = 0; i < runs; i++) {
    await fillBook(driver, 999);
    const times = await page(driver, `
      for (const [id, value] of [['fService', 'Bench'], ['fId', 'bench'], ['fPass', 'bench-pass'], ['fMemo', '']])
        document.getElementById(id).value = value;
      window.openModal();
      const form = document.querySelector('#modal form');
      const started = performance.now();
      window.handleSubmit({ preventDefault() {}, target: form });
      const handled = performance.now() - started;
      ${nextFrame}
      const framed = performance.now() - started;
      // The same save's storage work without the redraw.
      const storageStarted = performance.now();
      const list = JSON.parse(localStorage.getItem('accounts'));
      list.push(list[list.length - 1]);
      localStorage.setItem('accounts', JSON.stringify(list));
      list.pop();
      localStorage.setItem('accounts', JSON.stringify(list));
      const stored = (performance.now() - storageStarted) / 2;
      return { handled, framed, stored, count: document.getElementById('list').children.length };`);
    if (times.count !== 1000) throw new Error(`the list shows ${times.count} cards, not 1000`);
    save.push(times.handled);
    saveFrame.push(times.framed);
    storage.push(times.stored);

    const deleted = await page(driver, `
      window.deleteItem(500);
      const started = performance.now();
      document.getElementById('btnConfirmDelete').click();
      const handled = performance.now() - started;
      ${nextFrame}
      return { handled, framed: performance.now() - started, count: document.getElementById('list').children.length };`);
    if (deleted.count !== 999) throw new Error(`the list shows ${deleted.count} cards after the delete, not 999`);
    remove.push(deleted.handled);
    removeFrame.push(deleted.framed);
  }
  report('save with 1,000 records, submit to editor closed and list redrawn', save, 50);
  report('  the same, to the next frame', saveFrame);
  report('delete with 1,000 records, confirm to list redrawn', remove, 50);
  report('  the same, to the next frame', removeFrame);
  report('renderList of 1,000 records (save minus its storage work)', save.map((t, i) => t - storage[i]), 150);
}

function csvOf(count) {
  const lines = ['"サービス名","ID","パスワード","メモ"'];
  for (let n = 0; n < count; n++) lines.push(`"Service ${n}","user${n}","cHctJHtuLXNlY3JldA==","memo, with ""quotes"" ${n}"`);
  return lines.join('\n');
}

async function openSettings(driver) {
  if (!(await isHidden(driver, 'settingsModal'))) return;
  await driver.findElement(By.css('button[title="設定"]')).click();
  await waitFor(async () => !(await isHidden(driver, 'settingsModal')), { what: 'the settings window' });
}

/**
 * Clicks a CSV button, answers its dialog with `path`, and measures from the answer to the
 * completion message: both clocks are the machine's wall clock.
 */
async function throughDialog(session, caption, title, path, message) {
  const { driver } = session;
  await page(driver, `
    window.__doneAt = undefined;
    if (!window.__timedAlert) {
      window.__timedAlert = true;
      const previous = window.alert;
      window.alert = (text) => { window.__doneAt = performance.timeOrigin + performance.now(); return previous(text); };
    }`);
  await openSettings(driver);
  await (await button(driver, caption, "//*[@id='settingsModal']")).click();
  const dialog = await windowTitled(session, title);
  const answered = await answerFileDialog(session, dialog, path, { openDialog: title === 'Open File' }).then(() => Date.now());
  // Earlier runs left the same message behind: wait for this run's own completion stamp.
  const doneAt = await waitFor(async () => driver.executeScript('return window.__doneAt;'), {
    timeout: 60000, what: `the message "${message}"`,
  });
  if (!(await alerts(driver)).includes(message)) throw new Error(`the page did not report "${message}"`);
  await dismissMessageBox(session);
  await waitFor(async () => !(await visibleWindows(session)).includes(dialog), { what: `the ${title} dialog to close` });
  return doneAt - answered;
}

async function measureCsv(session, files) {
  const { driver } = session;
  const source = join(files, 'import.csv');
  writeFileSync(source, csvOf(10000));
  const imports = [];
  const parses = [];
  const exports = [];
  const texts = [];
  for (let i = 0; i < csvRuns; i++) {
    await page(driver, `localStorage.setItem('accounts', '[]');`);
    imports.push(await throughDialog(session, 'CSVインポート', 'Open File', source, 'インポートが完了しました'));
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

    exports.push(await throughDialog(session, 'CSVエクスポート', 'Save File', join(files, `export-${i}.csv`), 'エクスポートが完了しました'));
    texts.push(await page(driver, `
      const { accountsToCsv } = await import('./main.js');
      const started = performance.now();
      const csv = accountsToCsv(JSON.parse(localStorage.getItem('accounts')));
      return csv.length > 0 ? performance.now() - started : -1;`));
  }
  report('import of 10,000 CSV rows, dialog answered to completion message', imports, 1000);
  report('  parse and store alone', parses);
  report('export of 10,000 records, dialog answered to completion message', exports, 500);
  report('  CSV text alone', texts);
}

const files = mkdtempSync(join(tmpdir(), 'keplin-bench-'));
const session = await startKeplin();
try {
  await settled(session.driver);
  await measureSaveAndDelete(session.driver);
  await measureCsv(session, files);
} finally {
  await session.quit();
  rmSync(files, { recursive: true, force: true });
}

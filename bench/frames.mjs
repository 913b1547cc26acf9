// Smoothness of the page's transitions, in Keplin and in the minimal web view showing the same page:
// the frames that the page gets (requestAnimationFrame, stamped with performance.now()) while a card
// opens, while it closes and while the editor opens, with 10 and with 1,000 records. For each: the
// first frame after the click, and the longest gap between two frames until the 300 ms transition is
// over. The clicks are WebDriver's, so they come through the web view's own input path. Prints medians
// over several runs and the ratios of Keplin to the minimal web view.
import { rmSync } from 'node:fs';
import { By } from 'selenium-webdriver';
import { button, page, restartPage, startKeplin } from '../tests/e2e/page_helpers.mjs';
import { waitFor } from '../tests/e2e/harness.mjs';
import { median } from './support/median.mjs';
import { minimalWebview, stagePageOutsideKeplin } from './support/outside_keplin.mjs';

const runs = Number(process.env.RUNS ?? 7);
const transition = 300;
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

function records(count) {
  return Array.from({ length: count }, (_, n) => ({
    service: `Service ${n}`, id: `user${n}@example.org`, pass: 'cHctJHtuLXNlY3JldA==', memo: n % 3 ? `memo ${n}` : '',
  }));
}

/** Stamps every frame from now on, and the first click that reaches the page. */
async function watchFrames(driver) {
  await page(driver, `
    window.__frames = [];
    window.__clickAt = undefined;
    window.addEventListener('click', () => { window.__clickAt ??= performance.now(); }, { capture: true, once: true });
    const until = performance.now() + 5000;
    const stamp = () => {
      window.__frames.push(performance.now());
      if (performance.now() < until) requestAnimationFrame(stamp);
    };
    requestAnimationFrame(stamp);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
}

/** The first frame after the click, and the longest gap between frames until the transition is over. */
async function framesAfterClick(driver) {
  // Frames may come slowly: wait for the first one after the transition's end.
  const { frames, clickAt } = await waitFor(async () => page(driver, `
    const done = window.__clickAt !== undefined && window.__frames.some((t) => t >= window.__clickAt + ${transition});
    return done && { frames: window.__frames, clickAt: window.__clickAt };`), { timeout: 10000, what: 'the frames after the click' });
  const after = frames.filter((t) => t > clickAt);
  const lastIndex = after.findIndex((t) => t >= clickAt + transition);
  let longest = after[0] - clickAt;
  for (let i = 1; i <= lastIndex; i++) longest = Math.max(longest, after[i] - after[i - 1]);
  return { first: after[0] - clickAt, longest };
}

async function timeClick(driver, locate) {
  await watchFrames(driver);
  await (await locate()).click();
  const times = await framesAfterClick(driver);
  await pause(300);  // the rest of the transition
  return times;
}

async function measure(session, count) {
  const { driver } = session;
  await restartPage(driver, records(count));
  await pause(1000);  // the cards fade in once after each drawing
  const results = { 'card opens': [], 'card closes': [], 'editor opens': [] };
  const toggle = () => driver.findElement(By.css('#card-0 [data-action="toggle"]'));
  for (let i = 0; i < runs; i++) {
    results['card opens'].push(await timeClick(driver, toggle));
    results['card closes'].push(await timeClick(driver, toggle));
    results['editor opens'].push(await timeClick(driver, () => button(driver, '新規登録')));
    await page(driver, 'window.closeModal();');
    await pause(500);
  }
  return results;
}

const pageFolder = stagePageOutsideKeplin();
const targets = [
  { name: 'Keplin', options: {} },
  { name: 'minimal WebKit window', options: { binary: minimalWebview, args: [`${pageFolder}/index.html`] } },
];
// Another build of Keplin, such as one of an earlier commit, measured beside the two.
if (process.env.KEPLIN_BASELINE) targets.push({ name: 'Keplin baseline', options: { binary: process.env.KEPLIN_BASELINE } });
const figures = {};
try {
  for (const target of targets) {
    const session = await startKeplin(target.options);
    try {
      for (const count of [10, 1000]) figures[`${target.name} ${count}`] = await measure(session, count);
    } finally {
      await session.quit();
    }
  }
} finally {
  rmSync(pageFolder, { recursive: true, force: true });
}

const names = targets.map((target) => target.name);
console.log(`frames around a click: medians over ${runs} runs; ratios Keplin / minimal WebKit window`);
for (const [key, caption] of [['first', 'first frame after the click'], ['longest', 'longest gap between frames']]) {
  console.log(`| ${caption} | ${names.join(' | ')} | ratio |`);
  console.log(`|---|${names.map(() => '---|').join('')}---|`);
  for (const count of [10, 1000]) {
    for (const action of Object.keys(figures[`Keplin ${count}`])) {
      const cells = names.map((name) => median(figures[`${name} ${count}`][action].map((r) => r[key])));
      console.log(`| ${count.toLocaleString('en')} records, ${action} | ${cells.map((v) => `${v.toFixed(1)} ms`).join(' | ')} | ` +
        `${(cells[0] / cells[1]).toFixed(2)} |`);
    }
  }
}

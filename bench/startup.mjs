// Start-up of the real program: from the request that starts it to the card list drawn, and the
// idle memory of the host and its web processes. Prints medians over several runs.
import { launch, makeHome, sh } from '../tests/e2e/harness.mjs';

const runs = Number(process.env.RUNS ?? 7);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function residentKiB(pid) {
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    const children = await sh('pgrep', ['-P', String(tree[i])]).catch(() => '');
    tree.push(...children.trim().split('\n').filter(Boolean).map(Number));
  }
  let total = 0;
  for (const member of tree) {
    const status = await sh('cat', [`/proc/${member}/status`]).catch(() => '');
    total += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  }
  return { total, processes: tree.length };
}

const startups = [];
const memory = [];
for (let i = 0; i < runs; i++) {
  const home = makeHome();
  const started = performance.now();
  const session = await launch({ home });
  await session.driver.wait(async () =>
    session.driver.executeScript(
      "const e = document.getElementById('empty'); return !!e && !e.classList.contains('hidden');"), 10000);
  startups.push(performance.now() - started);
  await new Promise((r) => setTimeout(r, 2000));
  memory.push(await residentKiB(session.pid));
  await session.quit();
}
const rss = median(memory.map((m) => m.total));
console.log(`start-up to the list drawn: median ${median(startups).toFixed(0)} ms over ${runs} runs ` +
  `(${startups.map((t) => t.toFixed(0)).join(', ')})`);
console.log(`idle memory of keplin and its web processes: median ${(rss / 1024).toFixed(1)} MiB ` +
  `(${memory[0].processes} processes)`);

// Round trip of one bridge command in the real program: the page awaits 1,000 `plugin:path|join`
// calls one after the other (the cheapest granted command, so the time is the bridge's own:
// request, invoke key, command check, answer). Prints the median per call over several starts.
// The page's clock ticks in whole milliseconds, so calls are timed in blocks and each block's
// mean stands for one call.
import { launch } from '../tests/e2e/harness.mjs';

const runs = Number(process.env.RUNS ?? 3);
const calls = Number(process.env.CALLS ?? 1000);
const warmUp = 50;
const block = 20;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

const medians = [];
for (let run = 0; run < runs; run++) {
  const session = await launch();
  try {
    const times = await session.driver.executeAsyncScript(`
      const [calls, warmUp, block, done] = arguments;
      (async () => {
        const invoke = window.__BRIDGE_INTERNALS__.invoke;
        const args = { paths: ['/home/someone/Documents', 'passwords.json'] };
        for (let i = 0; i < warmUp; i++) await invoke('plugin:path|join', args);
        const times = [];
        for (let done = 0; done < calls; done += block) {
          const started = performance.now();
          for (let i = 0; i < block; i++) {
            const joined = await invoke('plugin:path|join', args);
            if (joined !== '/home/someone/Documents/passwords.json') throw new Error('unexpected answer: ' + joined);
          }
          times.push((performance.now() - started) / block);
        }
        return times;
      })().then(done, (error) => done({ error: String(error) }));`, calls, warmUp, block);
    if (!Array.isArray(times)) throw new Error(times.error);
    const total = times.reduce((sum, t) => sum + t * block, 0);
    medians.push(median(times));
    console.log(`run ${run + 1}: ${calls} sequential plugin:path|join calls in blocks of ${block}: per call median ` +
      `${median(times).toFixed(3)} ms, p90 ${percentile(times, 0.9).toFixed(3)} ms, mean ${(total / calls).toFixed(3)} ms, ` +
      `total ${total.toFixed(0)} ms`);
  } finally {
    await session.quit();
  }
}
console.log(`bridge round trip (plugin:path|join): median of run medians ${median(medians).toFixed(3)} ms ` +
  `over ${runs} runs (${medians.map((m) => m.toFixed(3)).join(', ')}); target ≤ 1 ms`);

// Start-up as a person sees it: from the exec to the header painted and to the list painted (the
// empty-list notice on the dark background of the stored theme, which a fresh home stores), read from
// the X server's pixels by keplin_paint_probe. Keplin runs beside the minimal web view, which shows
// the same staged page from a folder (with Keplin's compositing choice, and with the engine's
// default), and beside Chromium's app window on the same files when `chromium` is installed; the
// programs take turns, round after round, each start in a fresh home. KEPLIN_BASELINE names another
// build of Keplin to run beside them. Prints medians, the ratios of
// Keplin to the others, and the memory of each whole process tree two seconds after the list showed.
import { execFileSync, execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { buildDir, environmentFor, keplinBinary, makeHome } from '../tests/e2e/harness.mjs';
import { median, quantile } from './support/median.mjs';
import { minimalWebview, stagePageOutsideKeplin } from './support/outside_keplin.mjs';

const rounds = Number(process.env.ROUNDS ?? 15);
const run = promisify(execFile);

const header = '00998a';  // the logo tile, the same in both themes
const emptyNotice = '1e2130';  // the empty-list notice's circle
const darkBackground = '011411';

function chromiumPresent() {
  try {
    execFileSync('chromium', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

function programs(page) {
  const index = join(page, 'index.html');
  const list = [
    { name: 'Keplin', command: () => [keplinBinary] },
    { name: 'minimal WebKit window', command: () => [minimalWebview, index] },
    {
      name: 'minimal, engine default',
      command: () => [minimalWebview, '--engine-default', index],
    },
  ];
  // Another build of Keplin, such as one of an earlier commit, to hold this one against.
  if (process.env.KEPLIN_BASELINE) list.push({ name: 'Keplin baseline', command: () => [process.env.KEPLIN_BASELINE] });
  if (chromiumPresent()) {
    list.push({
      name: 'Chromium app',
      command: (home) => [
        'chromium', `--app=file://${index}`, '--allow-file-access-from-files', '--window-size=800,600',
        '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--password-store=basic',
        `--user-data-dir=${join(home.home, 'chromium')}`,
        ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
      ],
    });
  }
  return list;
}

async function startOnce(program) {
  const home = makeHome();
  // A start as a person's: Mesa may write its shader cache into the (fresh) home.
  const env = environmentFor(home, { MESA_SHADER_CACHE_DISABLE: undefined });
  try {
    const { stdout } = await run(join(buildDir, 'keplin_paint_probe'), [
      '--header', header, '--list', emptyNotice, '--background', darkBackground, '--settle-ms', '2000',
      '--', ...program.command(home),
    ], { env });
    return JSON.parse(stdout);
  } catch (error) {
    // The probe prints its figures even when the program never painted; such a start is left out.
    console.warn(`${program.name}: no paint within the time limit (${error.stdout?.trim() || error.message})`);
    return undefined;
  } finally {
    home.remove();
  }
}

function row(label, values, format) {
  return `| ${label} | ${values.map((v) => (v === undefined ? '–' : format(v))).join(' | ')} |`;
}

const page = stagePageOutsideKeplin();
const contenders = programs(page);
// The figures of each program that painted, round by round, so that Keplin can also be held against
// each program started under the same load.
const byRound = [];
const loadBefore = loadavg();
try {
  for (let round = 0; round < rounds; round++) {
    // Each round starts with another program, so none always follows the same one.
    const thisRound = new Map();
    for (let i = 0; i < contenders.length; i++) {
      const program = contenders[(round + i) % contenders.length];
      const figures = await startOnce(program);
      if (figures) thisRound.set(program.name, figures);
    }
    byRound.push(thisRound);
  }
} finally {
  rmSync(page, { recursive: true, force: true });
}
const loadAfter = loadavg();

const names = contenders.map((program) => program.name);
const startsOf = (name) => byRound.filter((round) => round.has(name)).map((round) => round.get(name));
const medianOf = (name, pick) => {
  const values = startsOf(name).map(pick).filter((v) => v !== null && v !== undefined);
  return values.length ? median(values) : undefined;
};
const measures = [
  ['exec → window shown', (r) => r.shown, (v) => `${v.toFixed(0)} ms`],
  ['exec → header painted', (r) => r.header, (v) => `${v.toFixed(0)} ms`],
  ['exec → list painted', (r) => r.list, (v) => `${v.toFixed(0)} ms`],
  ['header → list painted', (r) => r.list - r.header, (v) => `${v.toFixed(0)} ms`],
  ['RSS, whole process tree', (r) => r.rss_kib / 1024, (v) => `${v.toFixed(0)} MiB`],
  ['anonymous memory, whole tree', (r) => r.anonymous_kib / 1024, (v) => `${v.toFixed(0)} MiB`],
];
const others = names.filter((name) => name !== 'Keplin');
console.log(`start-up on the screen: medians over ${rounds} interleaved rounds ` +
  `(starts that painted: ${names.map((n) => `${n} ${startsOf(n).length}`).join(', ')}); ` +
  `load average before ${loadBefore.map((l) => l.toFixed(1)).join('/')}, after ${loadAfter.map((l) => l.toFixed(1)).join('/')}`);
console.log(`| median | ${names.join(' | ')} | ${others.map((n) => `Keplin / ${n}`).join(' | ')} |`);
console.log(`|---|${names.map(() => '---|').join('')}${others.map(() => '---|').join('')}`);
for (const [label, pick, format] of measures) {
  const values = names.map((name) => medianOf(name, pick));
  const keplin = values[0];
  const ratios = others.map((name) => {
    const other = medianOf(name, pick);
    return keplin === undefined || !other ? '–' : (keplin / other).toFixed(2);
  });
  console.log(`${row(label, values, format)} ${ratios.join(' | ')} |`);
}

// The medians above come from starts spread over the whole run, while the machine's load drifts;
// the ratio within each round compares starts a few seconds apart, and its spread shows how far a
// single run's ratio of medians can be trusted.
console.log('');
console.log('| Keplin / other, within each round | exec → header painted: median (middle half) | exec → list painted: median (middle half) |');
console.log('|---|---|---|');
for (const name of others) {
  const cells = [(r) => r.header, (r) => r.list].map((pick) => {
    const ratios = byRound
      .filter((round) => round.has('Keplin') && round.has(name))
      .map((round) => [pick(round.get('Keplin')), pick(round.get(name))])
      .filter(([keplin, other]) => keplin != null && other)
      .map(([keplin, other]) => keplin / other);
    if (!ratios.length) return '–';
    const [low, mid, high] = [0.25, 0.5, 0.75].map((share) => quantile(ratios, share).toFixed(2));
    return `${mid} (${low}–${high}), ${ratios.length} rounds`;
  });
  console.log(`| Keplin / ${name} | ${cells.join(' | ')} |`);
}

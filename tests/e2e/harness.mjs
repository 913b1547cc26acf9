// Drives the real Keplin program through WebKitWebDriver. Every launch gets its own HOME and XDG
// folders, so no test ever touches the real user's files.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, chmodSync } from 'node:fs';
import { constants, tmpdir } from 'node:os';
import { basename, join, resolve, dirname } from 'node:path';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '..', '..');
export const buildDir = process.env.KEPLIN_BUILD_DIR ?? join(repoRoot, 'build');
export const keplinBinary = join(buildDir, 'keplin');
export const identifier = 'com.tolvi.keplin';
const run = promisify(execFile);

/**
 * Starts an X server with a window manager and answers its display and a `stop()`. Keyboard focus,
 * the clipboard and the stacking of windows are per display, so tests on separate displays never
 * disturb each other. Neither server keeps the test process alive.
 */
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolveNumber, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveNumber(text.trim());
    });
    xvfb.once('exit', () => reject(new Error('Xvfb ended before it opened a display')));
  });
  xvfb.stdio[3].destroy();
  xvfb.unref();
  const display = `:${number}`;
  // The window manager gets a home of its own: several starting at once must not share its files.
  const managerHome = mkdtempSync(join(tmpdir(), 'keplin-wm-'));
  const env = { ...process.env, DISPLAY: display, HOME: managerHome, XDG_CONFIG_HOME: join(managerHome, '.config'),
    XDG_CACHE_HOME: join(managerHome, '.cache'), XDG_DATA_HOME: join(managerHome, '.local', 'share') };
  let manager;
  let log = '';
  for (let attempt = 1; ; attempt++) {
    manager = spawn('openbox', [], { stdio: ['ignore', 'ignore', 'pipe'], env });
    manager.stderr.on('data', (chunk) => { log += chunk; });
    manager.unref();
    const up = await waitFor(async () => {
      await run('wmctrl', ['-m'], { env });
      return true;
    }, { what: 'the window manager', timeout: 10000 }).catch(() => false);
    manager.stderr.destroy();
    if (up) break;
    manager.kill();
    if (attempt === 3) {
      xvfb.kill();
      throw new Error(`the window manager did not start: ${log}`);
    }
  }
  const stopNow = () => {
    manager.kill();
    xvfb.kill();
    rmSync(managerHome, { recursive: true, force: true });
  };
  process.on('exit', stopNow);
  return {
    display,
    async stop() {
      process.off('exit', stopNow);
      for (const child of [manager, xvfb]) {
        if (child.exitCode !== null || child.signalCode !== null) continue;
        child.ref();  // waiting for its end must keep the test process alive
        child.kill('SIGTERM');
        await new Promise((r) => child.once('exit', r));
      }
      rmSync(managerHome, { recursive: true, force: true });
    },
  };
}

/** Gives this test file an X display of its own. */
async function startPrivateDisplay() {
  const { display } = await startDisplay();
  process.env.DISPLAY = display;
  for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, () => process.exit(128 + constants.signals[signal]));
}

if (process.env.KEPLIN_E2E_DISPLAY === 'per-file') await startPrivateDisplay();

/** A fresh home with the XDG folders and a Documents folder named in user-dirs.dirs. */
export function makeHome({ documents = true } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'keplin-home-'));
  const paths = {
    home,
    configHome: join(home, '.config'),
    dataHome: join(home, '.local', 'share'),
    cacheHome: join(home, '.cache'),
    stateHome: join(home, '.local', 'state'),
    runtimeDir: join(home, 'run'),
    documents: join(home, 'Documents'),
  };
  paths.appData = join(paths.dataHome, identifier);
  for (const dir of [paths.configHome, paths.dataHome, paths.cacheHome, paths.stateHome, paths.runtimeDir]) {
    mkdirSync(dir, { recursive: true });
  }
  chmodSync(paths.runtimeDir, 0o700);
  if (documents) mkdirSync(paths.documents);
  writeFileSync(join(paths.configHome, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  // The web processes may still be writing their caches for a moment after the program quits.
  paths.remove = () => {
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      // A leftover temporary folder is no failure of the program under test.
      console.warn(`could not remove ${home}: ${error.message}`);
    }
  };
  return paths;
}

/** The environment of a program run in `home`: the caller's, with every per-user folder moved. */
export function environmentFor(home, extra = {}) {
  return {
    ...process.env,
    HOME: home.home,
    XDG_CONFIG_HOME: home.configHome,
    XDG_DATA_HOME: home.dataHome,
    XDG_CACHE_HOME: home.cacheHome,
    XDG_STATE_HOME: home.stateHome,
    XDG_RUNTIME_DIR: home.runtimeDir,
    NO_AT_BRIDGE: '1',
    // A web process may outlive the program by seconds; with no shader cache it writes nothing into the home then.
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...extra,
  };
}

/** A TCP port on the loopback interface that nothing listens on right now. */
export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}
export { waitFor };

/**
 * Starts Keplin under WebKitWebDriver in `home` (a fresh one when not given) and waits until the
 * page has loaded. Returns the driver, the home, the program's pid and `quit()`. The benchmarks
 * start another program that allows automation as Keplin does with `binary` and `args`.
 */
export async function launch({ home = makeHome(), env = {}, keepHome = false, binary = keplinBinary, args = [] } = {}) {
  if (!process.env.DISPLAY) throw new Error('DISPLAY is not set: run the end-to-end tests through scripts/test.sh');
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: environmentFor(home, env),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driverProcess.stderr.on('data', (chunk) => {
    driverLog += chunk;
  });
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${url}/status`)).ok, { what: 'WebKitWebDriver' });
  const executor = new Executor(new HttpClient(url));
  let driver;
  try {
    driver = await WebDriver.createSession(executor, {
      'webkitgtk:browserOptions': { binary, args },
    });
  } catch (error) {
    driverProcess.kill('SIGKILL');
    throw new Error(`could not start Keplin: ${error.message}\n${driverLog}`);
  }
  let pid;
  try {
    await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete', {
      what: 'the page to load',
    });
    pid = await waitFor(async () => {
      // The kernel keeps the first 15 characters of a process's name.
      const name = basename(binary).slice(0, 15);
      const { stdout } = await run('pgrep', ['-P', String(driverProcess.pid), '-x', name]);
      return Number(stdout.trim().split('\n')[0]) || undefined;
    }, { what: 'the keplin process' });
  } catch (error) {
    // A session that never became usable still has a driver, and maybe a program, to end.
    await driver.quit().catch(() => {});
    driverProcess.kill('SIGKILL');
    throw error;
  }

  const session = {
    driver,
    home,
    pid,
    async quit() {
      await driver.quit().catch(() => {});
      driverProcess.kill('SIGTERM');
      await new Promise((r) => (driverProcess.exitCode !== null ? r() : driverProcess.once('exit', r)));
      // The program writes into the home until it is gone; one that lingers is ended, since it
      // would also hold the driver's output pipe and keep the test file from finishing.
      const ended = await waitFor(async () => !running(pid), { timeout: 5000, what: 'the program to end' })
        .catch(() => false);
      if (!ended) {
        try { process.kill(pid, 'SIGKILL'); } catch {}
      }
      driverProcess.stderr.destroy();
      if (!keepHome) home.remove();
    },
  };
  return session;
}

/** Whether a process still runs; a zombie has ended already, only its parent can clear it away. */
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

/** Calls one bridge command from the page: `{ value }` on success, `{ error }` on rejection. */
export async function invoke(driver, command, args = {}, options = {}) {
  return driver.executeAsyncScript(
    `const [command, args, options, done] = arguments;
     window.__BRIDGE_INTERNALS__.invoke(command, args, options).then(
       (value) => done({ value: value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value }),
       (error) => done({ error: String(error) }));`,
    command,
    args,
    options,
  );
}

/** Runs an async function body in the page and returns its result, or `{ error }`. */
export async function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async (...args) => { ${body} })(...args).then(
       (value) => done({ value }), (error) => done({ error: String(error) }));`,
    ...args,
  );
}

/** Runs a command and returns its standard output. */
export async function sh(command, args, options = {}) {
  const { stdout } = await run(command, args, { env: process.env, ...options });
  return stdout;
}

/** The X window ids of a process's visible windows, waiting until one with `name` exists. */
export async function windowsOf(pid, { name = '', timeout = 15000 } = {}) {
  return waitFor(async () => {
    const args = ['search', '--onlyvisible', '--pid', String(pid)];
    // xdotool matches any one condition unless told otherwise: another program's "Keplin" would do.
    if (name) args.push('--all', '--name', name);
    const out = await sh('xdotool', args).catch(() => '');
    const ids = out.trim().split('\n').filter(Boolean);
    return ids.length ? ids : undefined;
  }, { timeout, what: `a window${name ? ` named ${name}` : ''} of ${pid}` });
}

/** Width and height of an X window as the window manager reports them. */
export async function windowSize(windowId) {
  const out = await sh('xdotool', ['getwindowgeometry', '--shell', windowId]);
  const width = Number(/WIDTH=(\d+)/.exec(out)[1]);
  const height = Number(/HEIGHT=(\d+)/.exec(out)[1]);
  return { width, height };
}

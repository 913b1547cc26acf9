// The account list lives only in the web view's local storage: what the page saved must be there at
// the next start, also when the window is closed the moment the save is done. The program is
// started here by the test itself (WebKitWebDriver attaches to it) so that its exit code is seen.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { environmentFor, freePort, keplinBinary, makeHome, sh, waitFor, windowsOf } from './harness.mjs';
import { accountList, accounts, addThroughEditor, cards, settled, stored } from './page_helpers.mjs';

/** The live WebKit helper processes (page, network) among `pids`, by pid and name. */
function webKitProcesses(pids) {
  return pids.flatMap((pid) => {
    try {
      const [, name, state] = /^\d+ \((.*)\) (\S)/.exec(readFileSync(`/proc/${pid}/stat`, 'utf8'));
      return name.startsWith('WebKit') && state !== 'Z' ? [{ pid, name }] : [];
    } catch {
      return [];
    }
  });
}

/** The /proc file `file` of each live thread of `pid`. */
function perThread(pid, file) {
  return readdirSync(`/proc/${pid}/task`).flatMap((task) => {
    try {
      return [readFileSync(`/proc/${pid}/task/${task}/${file}`, 'utf8')];
    } catch {
      return [];
    }
  });
}

/**
 * The processes started by `pid`, read straight from /proc: a test that kills a page process during
 * its start must see it within milliseconds.
 */
function childrenOf(pid) {
  return perThread(pid, 'children').flatMap((text) => text.split(' ').filter(Boolean).map(Number));
}

/** The live page processes started by `pid`. */
function pageProcessesOf(pid) {
  return webKitProcesses(childrenOf(pid)).filter(({ name }) => name.startsWith('WebKitWeb')).map(({ pid: child }) => child);
}

/**
 * Whether the page process `pid` has connected to the program (its message thread runs), some
 * 100 ms before the page commits here. Killed before that, it has not yet told the engine its pid,
 * and the engine ends the whole program: a fault of another kind than the one tested here.
 */
function connected(pid) {
  try {
    return perThread(pid, 'comm').some((name) => name.trim() === 'ReceiveQueue');
  } catch {
    return false;
  }
}

/**
 * Starts Keplin in `home` and attaches a WebDriver session to its window. `whileStarting` gets the
 * program's pid the moment it runs and is awaited first; with `attach` false, no session attaches
 * until `reattach()`.
 */
async function start(home, { whileStarting = async () => {}, attach: attaching = true } = {}) {
  const inspectorPort = await freePort();
  const program = spawn(keplinBinary, [], {
    env: environmentFor(home, { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  program.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => program.once('exit', (code, signal) => resolve({ code, signal })));
  const driverPort = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
    stdio: 'ignore',
  });
  const stop = () => {
    program.kill('SIGKILL');
    driverProcess.kill('SIGTERM');
  };
  try {
    await whileStarting(program.pid);
    const [windowId] = await windowsOf(program.pid, { name: 'Keplin' });
    const url = `http://127.0.0.1:${driverPort}`;
    await waitFor(async () => (await fetch(`${url}/status`)).ok, { what: 'WebKitWebDriver' });
    const attach = async () => {
      const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), { 'webkitgtk:browserOptions': {} });
      await settled(driver);
      return driver;
    };
    return {
      driver: attaching ? await attach() : undefined,
      stop,
      pid: program.pid,
      /**
       * WebDriver ends its session when the page's process dies, and takes no second one while
       * that one is still open: closes it and attaches a new one to the window.
       */
      async reattach() {
        await this.driver?.quit().catch(() => {});
        this.driver = await attach();
        return this.driver;
      },
      /** What the program has written to standard error so far. */
      stderr: () => stderr,
      /**
       * Closes the window as a user would and answers how the program ended. `asLogout` ends
       * whatever web process of the program is still running the moment the program has exited,
       * as a logout or shutdown right after the close does, and names them in `leftovers`.
       */
      async close({ asLogout = false } = {}) {
        const helpers = asLogout ? webKitProcesses(childrenOf(program.pid)) : [];
        if (asLogout) assert.ok(helpers.length > 0, 'the web processes of the program are found');
        await sh('wmctrl', ['-i', '-c', windowId]);
        const ended = await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 15000, 'still running'))]);
        const leftovers = webKitProcesses(helpers.map(({ pid }) => pid));
        for (const { pid } of leftovers) process.kill(pid, 'SIGKILL');
        stop();
        return asLogout ? { ...ended, leftovers: leftovers.map(({ name }) => name) } : ended;
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

async function theme(driver) {
  return driver.executeScript(`return document.documentElement.getAttribute('data-theme');`);
}

function configTheme(home) {
  const path = join(home.appData, 'config.json');
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')).theme : undefined;
}

const exitedCleanly = { code: 0, signal: null };

describe('what the page saved is there at the next start', () => {
  test('records in their order and the theme', async (t) => {
    const home = makeHome();
    t.after(() => home.remove());
    const earlier = [
      { service: 'Zeta', id: 'z', pass: 'last-first', memo: 'sorted would move me' },
      { service: 'Alpha', id: 'a', pass: 'pässwörd', memo: '' },
    ];
    const added = { service: 'Mail', id: 'me', pass: 'hunter2', memo: 'two\nlines' };

    const first = await start(home);
    t.after(first.stop);
    await first.driver.executeScript(`localStorage.setItem('accounts', arguments[0]);`, JSON.stringify(earlier.map(stored)));
    await addThroughEditor(first.driver, added);
    assert.equal(await theme(first.driver), 'dark');
    await first.driver.executeScript('window.toggleTheme();');
    await waitFor(async () => configTheme(home) === 'light', { what: 'config.json to hold the light theme' });
    const saved = await accountList(first.driver);
    assert.deepEqual(saved, [...earlier, added].map(stored));
    assert.deepEqual(await first.close(), exitedCleanly);

    const second = await start(home);
    t.after(second.stop);
    assert.deepEqual(await accountList(second.driver), saved);
    assert.deepEqual((await cards(second.driver)).map((card) => card.service), ['Zeta', 'Alpha', 'Mail']);
    assert.equal(await theme(second.driver), 'light');
    assert.deepEqual(await second.close(), exitedCleanly);
  });

  test('a record saved the moment before the window closes', async (t) => {
    const home = makeHome();
    t.after(() => home.remove());
    // Writes may reach the disk late: several rounds give a lost one a chance to show.
    const rounds = 4;
    const expected = [];
    for (let round = 0; round <= rounds; round++) {
      const session = await start(home);
      t.after(session.stop);
      assert.deepEqual(await accountList(session.driver), expected, `after closing in round ${round - 1}`);
      if (round === rounds) {
        assert.deepEqual(await session.close(), exitedCleanly);
        break;
      }
      const record = { service: `Service ${round}`, id: `user${round}`, pass: `pw-${round}`, memo: 'm'.repeat(2000) };
      await addThroughEditor(session.driver, record);
      expected.push(stored(record));
      assert.deepEqual(await session.close(), exitedCleanly, `closing in round ${round}`);
    }
  });

  // A logout or shutdown right after the close ends whatever the program leaves running: once the
  // program has exited, everything the page stored must be on disk and nothing of it may run on.
  const largeLists = [
    { name: 'a large list replaced the moment before the window closes', memo: 20, asLogout: false },
    { name: 'a list of 2.4 million characters stored just before a close that a logout follows', memo: 470, asLogout: true },
  ];
  for (const { name, memo, asLogout } of largeLists) {
    test(name, async (t) => {
      const home = makeHome();
      t.after(() => home.remove());
      const list = Array.from({ length: 1000 }, (_, n) =>
        stored({ service: `Service ${n}`, id: `user${n}`, pass: `pw-${n}`, memo: 'memo '.repeat(memo) }));
      const text = JSON.stringify(list);

      const first = await start(home);
      t.after(first.stop);
      await first.driver.executeScript(`localStorage.setItem('accounts', arguments[0]);`, text);
      assert.deepEqual(await first.close({ asLogout }), asLogout ? { ...exitedCleanly, leftovers: [] } : exitedCleanly);

      const second = await start(home);
      t.after(second.stop);
      assert.equal(await accounts(second.driver), text);
      assert.deepEqual(await second.close(), exitedCleanly);
    });
  }

  // A page process that ends after its page was shown leaves the view its address; one that ends
  // during its start, before its page has loaded, leaves the view none, and loading it again must
  // not depend on it.
  const address = 'app://localhost/index.html';
  const loading = `the web view's page process crashed; loading ${address} again`;
  const givingUp = `the web view's page process crashed; it keeps ending before the page has loaded (4 times in a row), so ${address} is not loaded again`;
  const givingUpAfterLoad = `the web view's page process crashed; it keeps ending soon after the page has loaded (4 times within 60 s), so ${address} is not loaded again`;
  const pageProcessEnds = [
    { name: 'a killed page process loads the page again, and the book comes back from storage',
      shown: true, kills: 1, lines: [loading], comesBack: true },
    { name: 'page processes killed during their start, three times in a row, load the page each time, and the book comes back',
      shown: false, kills: 3, lines: [loading, loading, loading], comesBack: true },
    { name: 'a page process that ends on every start is not started again without end',
      shown: false, kills: 4, lines: [loading, loading, loading, givingUp], comesBack: false },
    { name: 'a page process that ends soon after every load is not started again without end',
      shown: true, kills: 4, lines: [loading, loading, loading, givingUpAfterLoad], comesBack: false },
  ];
  for (const { name, shown, kills, lines, comesBack } of pageProcessEnds) {
    test(name, async (t) => {
      const home = makeHome();
      t.after(() => home.remove());
      const first = await start(home);
      t.after(first.stop);
      const records = [{ service: 'Mail', id: 'me', pass: 'hunter2' }, { service: 'Bank', id: 'you', pass: 'pässwörd' }];
      for (const record of records) await addThroughEditor(first.driver, record);
      const before = await cards(first.driver);
      assert.equal(before.length, 2);

      const killed = new Set();
      const killPageProcesses = async (pid, { count = kills, firstShown = shown } = {}) => {
        for (let kill = 1; kill <= count; kill++) {
          const next = await waitFor(async () => pageProcessesOf(pid).find((child) =>
            !killed.has(child) && ((firstShown && kill === 1) || connected(child))), { interval: 2, what: `page process ${kill}` });
          process.kill(next, 'SIGKILL');
          killed.add(next);
        }
      };
      let session = first;
      const consoleLines = () => session.stderr().split('\n').filter((line) => line.includes('page process'));
      if (shown) {
        for (let kill = 1; kill <= kills; kill++) {
          if (kill > 1) {
            // Each end comes only once the book is back on screen and the page has loaded.
            await waitFor(async () => consoleLines().length >= kill - 1, { what: `console line ${kill - 1}` });
            assert.deepEqual(await cards(await session.reattach()), before);
            await waitFor(async () => session.driver.executeScript('return document.readyState === "complete";'),
              { what: 'the page to finish loading' });
            // The load's end reaches the program a moment after the page's.
            await new Promise((resolve) => setTimeout(resolve, 500));
          }
          await killPageProcesses(first.pid, { count: 1, firstShown: true });
        }
      } else {
        assert.deepEqual(await first.close(), exitedCleanly);
        session = await start(home, { whileStarting: killPageProcesses, attach: false });
        t.after(session.stop);
      }

      await waitFor(async () => consoleLines().length >= lines.length, { what: `${lines.length} console lines` });
      assert.deepEqual(consoleLines(), lines);
      if (comesBack) {
        assert.deepEqual(await cards(await session.reattach()), before);
        // The page has loaded, so the ends before it no longer count: the next one loads it again.
        await killPageProcesses(session.pid, { count: 1, firstShown: true });
        await waitFor(async () => consoleLines().length > lines.length, { what: 'the console line of one more end' });
        assert.deepEqual(consoleLines(), [...lines, loading]);
        assert.deepEqual(await cards(await session.reattach()), before);
      } else {
        await new Promise((resolve) => setTimeout(resolve, 3000));
        assert.deepEqual(pageProcessesOf(session.pid).filter((pid) => !killed.has(pid)), [], 'no page process starts again');
        assert.deepEqual(consoleLines(), lines);
      }
      assert.deepEqual(await session.close(), exitedCleanly);
    });
  }
});

// The theme setting in config.json and the settings window, driven through the real window.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, Origin } from 'selenium-webdriver';
import { makeHome, waitFor } from './harness.mjs';
import { button, cards, isHidden, openSettings, restartPage, startKeplin, waitForConsole } from './page_helpers.mjs';

const DEFAULT_CONFIG = '{\n  "theme": "dark"\n}';
const LIGHT_BACKGROUND = 'rgb(254, 254, 254)';
const DARK_BACKGROUND = 'rgb(1, 20, 17)';
const ON = { knob: 'translateX(24px)', pill: 'rgb(0, 153, 138)' };
const OFF = { knob: 'translateX(0px)', pill: 'rgb(75, 85, 99)' };

function look(theme) {
  return theme === 'dark'
    ? { attribute: 'dark', background: DARK_BACKGROUND, ...ON }
    : { attribute: theme, background: LIGHT_BACKGROUND, ...OFF };
}

async function themeOnScreen(driver) {
  return driver.executeScript(`
    const toggle = document.getElementById('themeToggle');
    const knob = document.getElementById('toggleCircle');
    return {
      attribute: document.documentElement.getAttribute('data-theme'),
      background: getComputedStyle(document.body).backgroundColor,
      knob: knob.style.transform,
      pill: toggle.style.backgroundColor,
    };`);
}

async function flipSwitch(driver) {
  await driver.findElement(By.id('themeToggle')).click();
}

describe('settings and theme', () => {
  let session;
  let driver;
  let home;
  let configPath;

  before(async () => {
    session = await startKeplin();
    ({ driver, home } = session);
    configPath = join(home.appData, 'config.json');
  });

  after(async () => {
    await session?.quit();
  });

  function config() {
    return existsSync(configPath) ? readFileSync(configPath, 'utf8') : undefined;
  }

  async function waitForConfig(text) {
    await waitFor(async () => config() === text, { what: `config.json to read ${JSON.stringify(text)}` });
  }

  test('the first start writes the default settings and turns dark with an empty book', async () => {
    await waitForConfig(DEFAULT_CONFIG);
    assert.deepEqual(readFileSync(configPath), Buffer.from(DEFAULT_CONFIG, 'utf8'), 'exact bytes, no final line end');
    assert.deepEqual(await themeOnScreen(driver), { attribute: 'dark', background: DARK_BACKGROUND, ...ON });
    assert.equal(await isHidden(driver, 'empty'), false);
    assert.deepEqual(await cards(driver), []);
  });

  const stored = [
    {
      name: 'a light theme',
      file: '{\n  "theme": "light"\n}',
      shows: { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF },
      switched: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      written: DEFAULT_CONFIG,
    },
    {
      name: 'an unknown theme with further keys',
      file: '{"zoom":2,"theme":"blue","recent":["a",{"b":null}]}',
      shows: { attribute: 'blue', background: LIGHT_BACKGROUND, ...OFF },
      switched: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      written: JSON.stringify({ zoom: 2, theme: 'dark', recent: ['a', { b: null }] }, null, 2),
    },
    {
      name: 'settings without a theme',
      file: '{"other":true}',
      shows: { attribute: 'undefined', background: LIGHT_BACKGROUND, ...OFF },
      switched: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      written: JSON.stringify({ other: true, theme: 'dark' }, null, 2),
    },
    {
      name: 'malformed JSON',
      file: '{"theme": "light",',
      shows: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      switched: { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF },
      written: '{\n  "theme": "light"\n}',
    },
    {
      name: 'JSON null',
      file: 'null',
      shows: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      switched: { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF },
      written: '{\n  "theme": "light"\n}',
    },
    {
      name: 'a JSON list',
      file: '["light"]',
      shows: { attribute: 'dark', background: DARK_BACKGROUND, ...ON },
      switched: { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF },
      written: '{\n  "theme": "light"\n}',
    },
  ];

  for (const { name, file, shows, switched, written } of stored) {
    test(`config.json holding ${name}`, async () => {
      writeFileSync(configPath, file);
      await restartPage(driver);
      assert.deepEqual(await themeOnScreen(driver), shows);
      assert.equal(config(), file, 'loading never rewrites the file');

      await openSettings(driver);
      await flipSwitch(driver);
      assert.deepEqual(await themeOnScreen(driver), switched);
      await waitForConfig(written);

      const back = JSON.parse(written);
      back.theme = back.theme === 'dark' ? 'light' : 'dark';
      await flipSwitch(driver);
      assert.deepEqual(await themeOnScreen(driver), look(back.theme));
      await waitForConfig(JSON.stringify(back, null, 2));
      await (await button(driver, '閉じる', "//*[@id='settingsModal']")).click();
    });
  }

  test('only data-theme dark shows the dark colours; no attribute or any other value the light ones', async () => {
    await restartPage(driver);
    const backgroundWith = (value) =>
      driver.executeScript(`
        const root = document.documentElement;
        if (arguments[0] === null) root.removeAttribute('data-theme');
        else root.setAttribute('data-theme', arguments[0]);
        return [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.body).color];`, value);
    assert.deepEqual(await backgroundWith(null), [LIGHT_BACKGROUND, 'rgb(26, 29, 46)']);
    assert.deepEqual(await backgroundWith('dark'), [DARK_BACKGROUND, 'rgb(232, 230, 240)']);
    assert.deepEqual(await backgroundWith('Dark'), [LIGHT_BACKGROUND, 'rgb(26, 29, 46)']);
    assert.deepEqual(await backgroundWith('light'), [LIGHT_BACKGROUND, 'rgb(26, 29, 46)']);
  });

  test('a settings file that cannot be read gives the dark theme, and a switch that cannot write stays on screen', async () => {
    rmSync(configPath, { force: true });
    mkdirSync(configPath);
    try {
      await restartPage(driver);
      assert.deepEqual(await themeOnScreen(driver), { attribute: 'dark', background: DARK_BACKGROUND, ...ON });
      await openSettings(driver);
      await flipSwitch(driver);
      assert.equal(
        (await waitForConsole(driver, 'error Config Save Error:')).length > 'error Config Save Error:'.length,
        true,
      );
      assert.deepEqual(await themeOnScreen(driver), { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF });
    } finally {
      rmSync(configPath, { recursive: true, force: true });
    }
  });

  test('a missing settings file is written again at the next start', async () => {
    rmSync(configPath, { recursive: true, force: true });
    await restartPage(driver);
    await waitForConfig(DEFAULT_CONFIG);
    assert.equal((await themeOnScreen(driver)).attribute, 'dark');
  });

  test('the settings window opens and closes by its button, overlay click and Escape', async () => {
    await restartPage(driver);
    const closers = [
      async () => (await button(driver, '閉じる', "//*[@id='settingsModal']")).click(),
      () => driver.actions().move({ x: 4, y: 4, origin: Origin.VIEWPORT }).click().perform(),
      () => driver.actions().sendKeys(Key.ESCAPE).perform(),
    ];
    for (const close of closers) {
      await openSettings(driver);
      await driver.executeScript('window.openSettings();');
      assert.equal(await isHidden(driver, 'settingsModal'), false, 'opening twice leaves it open');
      // A click inside the panel closes nothing.
      await driver.findElement(By.xpath("//*[@id='settingsModal']//h2")).click();
      assert.equal(await isHidden(driver, 'settingsModal'), false);
      await close();
      assert.equal(await isHidden(driver, 'settingsModal'), true);
      await driver.executeScript('window.closeSettings();');
      assert.equal(await isHidden(driver, 'settingsModal'), true, 'closing twice leaves it hidden');
    }
  });
});

describe('theme across a restart of the program', () => {
  test('a switched theme is the theme of the next start', async () => {
    const home = makeHome();
    let session = await startKeplin({ home });
    try {
      await openSettings(session.driver);
      await flipSwitch(session.driver);
      const configPath = join(home.appData, 'config.json');
      await waitFor(async () => existsSync(configPath) && readFileSync(configPath, 'utf8') === '{\n  "theme": "light"\n}', {
        what: 'the light setting to be written',
      });
    } finally {
      await session.quit();
    }
    session = await startKeplin({ home });
    try {
      assert.deepEqual(await themeOnScreen(session.driver), { attribute: 'light', background: LIGHT_BACKGROUND, ...OFF });
    } finally {
      await session.quit();
      home.remove();
    }
  });
});

// A file dropped onto the window becomes readable for the page, and the page stays in place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, invoke, sh, waitFor, windowsOf } from './harness.mjs';

const dragSource = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'drag_source.py');

async function centreOf(windowId) {
  const out = await sh('xdotool', ['getwindowgeometry', '--shell', windowId]);
  const value = (name) => Number(new RegExp(`${name}=(-?\\d+)`).exec(out)[1]);
  return { x: value('X') + Math.floor(value('WIDTH') / 2), y: value('Y') + Math.floor(value('HEIGHT') / 2) };
}

test('a dropped file joins the readable files and the page is not replaced by it', async (t) => {
  const session = await launch();
  t.after(() => session.quit());
  const outside = join(session.home.home, 'elsewhere');
  mkdirSync(outside);
  const dropped = join(outside, 'dropped.txt');
  writeFileSync(dropped, 'dropped text é');
  const read = () => invoke(session.driver, 'plugin:fs|read_text_file', { path: dropped });
  assert.deepEqual(await read(), { error: `forbidden path: ${dropped}` });

  const source = spawn('/usr/bin/python3', [dragSource, dropped], { stdio: 'ignore', env: process.env });
  t.after(() => source.kill());
  const [sourceWindow] = await windowsOf(source.pid, { name: 'drag source' });
  const [keplinWindow] = await windowsOf(session.pid, { name: 'Keplin' });
  await sh('xdotool', ['windowmove', '--sync', sourceWindow, '0', '0']).catch(() => {});
  const from = await centreOf(sourceWindow);
  const to = await centreOf(keplinWindow);
  assert.ok(to.x > 300, 'the drop target lies clear of the drag source');

  // A drag needs real pointer motion between press and release.
  await sh('xdotool', ['mousemove', '--sync', String(from.x), String(from.y)]);
  await sh('xdotool', ['mousedown', '1']);
  for (let step = 1; step <= 10; step++) {
    const x = Math.round(from.x + ((to.x - from.x) * step) / 10);
    const y = Math.round(from.y + ((to.y - from.y) * step) / 10);
    await sh('xdotool', ['mousemove', '--sync', String(x), String(y)]).catch(() => {});
    await new Promise((r) => setTimeout(r, 60));
  }
  await new Promise((r) => setTimeout(r, 300));
  await sh('xdotool', ['mouseup', '1']);

  const answer = await waitFor(async () => {
    const result = await read();
    return result.value ? result : undefined;
  }, { timeout: 10000, what: 'the dropped file to become readable' });
  assert.deepEqual(Buffer.from(answer.value).toString('utf8'), 'dropped text é');
  assert.equal(await session.driver.getCurrentUrl(), 'app://localhost/index.html');
  // Only the dropped file itself: its neighbours stay out of reach.
  const neighbour = join(outside, 'neighbour.txt');
  writeFileSync(neighbour, 'x');
  assert.deepEqual(await invoke(session.driver, 'plugin:fs|read_text_file', { path: neighbour }),
    { error: `forbidden path: ${neighbour}` });
});

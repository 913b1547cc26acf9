// Requests that the host cannot take as they are (nested too deep, too large) are answered with an
// error on every thread that reads arguments, and the program goes on answering afterwards.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, inPage, invoke } from './harness.mjs';

const DEPTH = 100000;
const TOO_DEEP = 'the request is nested deeper than 128 levels';
const TOO_LARGE = 'the request body is larger than 64 MiB';

/**
 * Sends `text` as the exact JSON body of one bridge call. The bridge serialises its arguments
 * with JSON.stringify, which cannot even make a value this deep, so that one call is answered
 * with the prepared text instead.
 */
function invokeWithBody(driver, command, text) {
  return inPage(driver, `const [command, text] = args;
    const stringify = JSON.stringify;
    JSON.stringify = () => text;
    let sent;
    try { sent = window.__BRIDGE_INTERNALS__.invoke(command, {}); } finally { JSON.stringify = stringify; }
    return sent;`, command, text);
}

/** `[[[…]]]` nested `depth` levels deep, as the value of `key` in the arguments. */
function nestedArgs(key, depth, extra = '') {
  return `{${extra}"${key}":${'['.repeat(depth)}${']'.repeat(depth)}}`;
}

describe('the bridge refuses what it cannot take', () => {
  let session;
  let driver;
  let home;

  before(async () => {
    session = await launch();
    ({ driver, home } = session);
  });
  after(() => session?.quit());

  const stillAnswers = async () =>
    assert.deepEqual(await invoke(driver, 'plugin:path|join', { paths: ['a', 'b'] }), { value: 'a/b' });

  test('a deeply nested argument is refused on the main thread and on the task thread', async () => {
    const mirror = join(home.documents, 'passwords.json');
    const cases = [
      ['plugin:path|join', nestedArgs('paths', DEPTH)],
      ['plugin:dialog|open', nestedArgs('options', DEPTH)],
      ['plugin:fs|exists', nestedArgs('options', DEPTH, `"path":${JSON.stringify(mirror)},`)],
    ];
    for (const [command, body] of cases) {
      assert.deepEqual(await invokeWithBody(driver, command, body), { error: TOO_DEEP }, command);
      await stillAnswers();
    }
    // The write options travel in a header of their own.
    const written = await inPage(driver, `const [path, options] = args;
      return window.__BRIDGE_INTERNALS__.invoke('plugin:fs|write_text_file', new TextEncoder().encode('[]'),
        { headers: { path: encodeURIComponent(path), options } });`, mirror, '['.repeat(DEPTH) + ']'.repeat(DEPTH));
    assert.deepEqual(written, { error: `invalid args \`options\` for command \`write_text_file\`: ${TOO_DEEP}` });
    await stillAnswers();
  });

  test('nesting up to the limit still reaches the command', async () => {
    assert.deepEqual(await invokeWithBody(driver, 'plugin:path|join', nestedArgs('paths', 128)), { error: TOO_DEEP });
    assert.deepEqual(await invokeWithBody(driver, 'plugin:path|join', nestedArgs('paths', 127)),
      { error: 'invalid args `paths` for command `join`: invalid type: sequence, expected a string' });
  });

  test('a large export goes through and a body over the limit is refused', async () => {
    const target = join(home.documents, 'large.csv');
    const write = (size) => inPage(driver, `const [path, size] = args;
      return window.__BRIDGE__.fs.writeTextFile(path, 'a'.repeat(size));`, target, size);
    const large = 16 * 1024 * 1024;
    assert.deepEqual(await write(large), { value: null });
    assert.equal(readFileSync(target).length, large);
    assert.deepEqual(await write(64 * 1024 * 1024 + 1), { error: TOO_LARGE });
    assert.equal(readFileSync(target).length, large, 'the refused write leaves the file as it was');
    await stillAnswers();
  });
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePage, jsonAnswer, bytesAnswer } from './page.mjs';

test('a JSON call posts the arguments with the invoke key to the command address', async () => {
  const page = makePage({ answer: () => jsonAnswer({ ok: [1, 2] }) }).bootstrap('0123456789abcdefghij');
  const answer = await page.window.__BRIDGE_INTERNALS__.invoke('plugin:fs|exists', { path: '/tmp/x' });
  assert.deepEqual(answer, { ok: [1, 2] });
  const request = page.last();
  assert.equal(request.url, 'ipc://localhost/plugin%3Afs%7Cexists');
  assert.equal(request.method, 'POST');
  assert.equal(request.headers.get('Tern-Invoke-Key'), '0123456789abcdefghij');
  assert.equal(request.headers.get('Content-Type'), 'application/json');
  assert.deepEqual(request.json(), { path: '/tmp/x' });
});

test('arguments default to an empty object', async () => {
  const page = makePage().bootstrap();
  await page.window.__BRIDGE_INTERNALS__.invoke('greet');
  assert.equal(page.last().url, 'ipc://localhost/greet');
  assert.equal(page.last().text, '{}');
});

test('byte arguments travel raw, with the extra headers', async () => {
  for (const args of [new Uint8Array([1, 2, 255]), new Uint8Array([0, 1, 2, 255, 9]).subarray(1, 4),
                      new Uint8Array([1, 2, 255]).buffer, [1, 2, 255]]) {
    const page = makePage().bootstrap();
    await page.window.__BRIDGE_INTERNALS__.invoke('plugin:fs|write_file', args, { headers: { path: '%2Ftmp%2Fa' } });
    const request = page.last();
    assert.equal(request.headers.get('Content-Type'), 'application/octet-stream');
    assert.equal(request.headers.get('path'), '%2Ftmp%2Fa');
    assert.deepEqual(Array.from(request.body), [1, 2, 255]);
  }
});

test('a caller cannot replace the invoke key through its headers', async () => {
  const page = makePage().bootstrap('the-real-key-of-20ch');
  await page.window.__BRIDGE_INTERNALS__.invoke('x', {}, { headers: { 'Tern-Invoke-Key': 'forged' } });
  assert.equal(page.last().headers.get('Tern-Invoke-Key'), 'the-real-key-of-20ch');
});

test('answers: bytes become an ArrayBuffer, an empty body null, status 400 a rejection with the text', async () => {
  const cases = [
    { answer: () => bytesAnswer([7, 8]), check: async (p) => assert.deepEqual(Array.from(new Uint8Array(await p)), [7, 8]) },
    { answer: () => new Response('', { status: 200 }), check: async (p) => assert.equal(await p, null) },
    { answer: () => jsonAnswer('Command plugin:fs|remove not allowed by ACL', 400),
      check: (p) => assert.rejects(p, (e) => e === 'Command plugin:fs|remove not allowed by ACL') },
    { answer: () => new Response('plain failure', { status: 500 }),
      check: (p) => assert.rejects(p, (e) => e === 'plain failure') },
  ];
  for (const { answer, check } of cases) {
    const page = makePage({ answer }).bootstrap();
    await check(page.window.__BRIDGE_INTERNALS__.invoke('cmd'));
  }
});

test('the internals object is fixed and is defined once', () => {
  const page = makePage().bootstrap();
  const internals = page.window.__BRIDGE_INTERNALS__;
  const descriptor = Object.getOwnPropertyDescriptor(page.window, '__BRIDGE_INTERNALS__');
  assert.equal(descriptor.writable, false);
  assert.equal(descriptor.configurable, false);
  assert.throws(() => { 'use strict'; page.window.__BRIDGE_INTERNALS__ = {}; }, TypeError);
  assert.throws(() => { 'use strict'; internals.invoke = () => 1; }, TypeError);
  page.bootstrap('another-key');
  assert.equal(page.window.__BRIDGE_INTERNALS__, internals);
});

test('callbacks run by id, once-callbacks only once', () => {
  const internals = makePage().bootstrap().window.__BRIDGE_INTERNALS__;
  const seen = [];
  const every = internals.transformCallback((v) => seen.push(['every', v]));
  const single = internals.transformCallback((v) => seen.push(['once', v]), true);
  assert.notEqual(every, single);
  internals.runCallback(every, 1);
  internals.runCallback(single, 2);
  internals.runCallback(single, 3);
  internals.unregisterCallback(every);
  internals.runCallback(every, 4);
  assert.deepEqual(seen, [['every', 1], ['once', 2]]);
});
